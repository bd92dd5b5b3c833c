#pragma once
// Archive fixtures built in code: the three-file example archive byte by byte from the
// format's numbers, its source files, and helpers to read what the log received.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace zv::test {

// One source file of the example archive.
struct ExampleFile {
    const char* listed;  // as the folder walk lists it
    const char* stored;  // as the archive stores and hashes it
    std::uint32_t size;
};

// The example's files in list order (Icons, Textures, Meshes).
inline constexpr ExampleFile EXAMPLE_FILES[] = {
    {"Icons\\b.tga", "icons\\b.tga", 10},
    {"Textures\\a.dds", "textures\\a.dds", 30},
    {"Meshes\\x.nif", "meshes\\x.nif", 20},
};

// Bytes that tell one file's data from another's: seed, seed + 1, ...
std::string FileBytes(std::uint32_t size, unsigned char seed);

// The example's listed paths.
std::vector<std::string> ExampleList();

// Writes the example's three files below the working directory.
void WriteExampleFiles(const TempDir& dir);

// Appends a little-endian 32-bit number.
void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value);

// Appends text bytes (no terminator).
void AppendText(std::vector<std::uint8_t>& out, std::string_view text);

// The example archive of 172 bytes, laid out by hand.
std::vector<std::uint8_t> ExampleArchive();

// The archive's bytes as a string, for comparison with a file's content.
std::string AsString(const std::vector<std::uint8_t>& bytes);


// One file of an archive built by BuildArchive, in directory order.
struct ArchiveItem {
    std::string name;
    std::uint32_t size;
    std::uint32_t offset;
};

// An archive laid out from its directory as given (in any order, pairs computed from the names),
// followed by a data block of the given bytes.
std::vector<std::uint8_t> BuildArchive(const std::vector<ArchiveItem>& items, std::string_view data);

// The content listing of the example archive, as the log receives it (LF line ends).
extern const char* const EXAMPLE_LISTING;

}  // namespace zv::test
