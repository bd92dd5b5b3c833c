#pragma once
// What the file-reading fuzz targets share: a scratch folder to work in, the tables, and a fatal
// error that ends one input instead of the process.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zv::fuzz {

// Thrown in place of the fatal exit; caught by RunInput.
struct FatalStop {};

// Once per process: the tables, a scratch mod folder made current, the fatal handler.
void SetUpOnce();

// Writes the input to a file of the scratch folder (path with backslashes).
void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size);

// Runs one input's work; a fatal error ends only that input.
template <typename Work>
void RunInput(Work work) {
    try {
        work();
    } catch (const FatalStop&) {
    }
}

}  // namespace zv::fuzz
