#pragma once
// What the file-reading fuzz targets share: a scratch folder to work in, the tables, and a fatal
// error (or a format error) that ends one input instead of the process.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "formats/format_error.h"
#include "tables/resource_kind.h"

namespace zv::fuzz {

// Thrown in place of the fatal exit; caught by RunInput.
struct FatalStop {};

// Once per process: the tables, a scratch mod folder made current, the fatal handler.
void SetUpOnce();

// One rename the fuzz targets fill the rename table with.
struct Rename {
    const char* from;
    const char* to;
    ResourceKind kind;
};

// Fills the rename table with renames (each counted as done) and empties the reference table.
void FillRenameTable(std::initializer_list<Rename> renames);

// Writes the input to a file of the scratch folder (path with backslashes).
void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size);

// Runs one input's work; a fatal error, or a format error of a damaged file, ends only that
// input.
template <typename Work>
void RunInput(Work work) {
    try {
        work();
    } catch (const FatalStop&) {
    } catch (const FormatError&) {
    }
}

}  // namespace zv::fuzz
