/*
 * Builds the source files and the archive bytes that the tests compare with real results. The
 * example exists twice, as files on disk and as a hand-laid image, and the two agree only while
 * their sizes and seeds match. ExampleArchive takes its hash pairs from literal numbers, so it can
 * expose an error in the hash code, while BuildArchive computes them with BsaFileEntry for
 * directories of any shape. Both put their bytes together through the same append helpers.
 */
#include "bsa/bsa_fixture.h"

#include "bsa/bsa_file_entry.h"

namespace zv::test {

std::string FileBytes(std::uint32_t size, unsigned char seed) {
    std::string bytes(size, '\0');
    // The value wraps after 0xFF, so files longer than 256 bytes repeat the pattern.
    for (std::uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i);
    return bytes;
}

std::vector<std::string> ExampleList() {
    std::vector<std::string> list;
    for (const ExampleFile& f : EXAMPLE_FILES) list.emplace_back(f.listed);
    return list;
}

void WriteExampleFiles(const TempDir& dir) {
    unsigned char seed = 0x10;
    for (const ExampleFile& f : EXAMPLE_FILES) {
        dir.WriteFile(f.listed, FileBytes(f.size, seed));
        // The seeds are 0x10, 0x50 and 0x90 in list order. The ranges 0x10 to 0x19, 0x50 to 0x6D
        // and 0x90 to 0xA3 do not overlap, so no byte can pass for another file's.
        seed = static_cast<unsigned char>(seed + 0x40);
    }
}

void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // The shifts put the low byte first whatever the host's byte order: 0x100 becomes 00 01 00 00.
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

void AppendText(std::vector<std::uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

std::vector<std::uint8_t> ExampleArchive() {
    std::vector<std::uint8_t> a;
    AppendU32(a, 0x100);
    AppendU32(a, 76);  // 12 x 3 + 40 name bytes
    AppendU32(a, 3);
    // Directory order is hash order: meshes\x.nif, icons\b.tga, textures\a.dds.
    for (std::uint32_t v : {20u, 10u, 10u, 0u, 30u, 30u}) AppendU32(a, v);  // size, data offset
    // Each offset counts the names before it with their terminators: 12 + 1 = 13, then 13 + 11 + 1
    // = 25.
    for (std::uint32_t v : {0u, 13u, 25u}) AppendU32(a, v);                 // name offsets
    for (const char* name : {"meshes\\x.nif", "icons\\b.tga", "textures\\a.dds"}) {
        AppendText(a, name);
        a.push_back(0);
    }
    for (std::uint32_t v : {0x68731608u, 0xD4B7713Eu, 0x6E6F631Au, 0x4EE83DCFu, 0x741D1701u, 0x429597C6u})
        AppendU32(a, v);
    // The data block is in name order: icons, meshes, textures (seeds as WriteExampleFiles).
    AppendText(a, FileBytes(10, 0x10));
    AppendText(a, FileBytes(20, 0x90));
    AppendText(a, FileBytes(30, 0x50));
    return a;
}

// Sizes and offsets are written as given and not checked against the data, so a test can also
// describe a directory that does not fit its data block.
std::vector<std::uint8_t> BuildArchive(const std::vector<ArchiveItem>& items, std::string_view data) {
    std::uint32_t names = 0;
    for (const ArchiveItem& item : items) names += static_cast<std::uint32_t>(item.name.size() + 1);
    const auto n = static_cast<std::uint32_t>(items.size());
    std::vector<std::uint8_t> a;
    AppendU32(a, 0x100);
    // Each file takes 8 bytes for size and offset and 4 for its name offset. The hash pairs that
    // follow the names are not counted.
    AppendU32(a, 12 * n + names);
    AppendU32(a, n);
    for (const ArchiveItem& item : items) {
        AppendU32(a, item.size);
        AppendU32(a, item.offset);
    }
    std::uint32_t position = 0;
    for (const ArchiveItem& item : items) {
        AppendU32(a, position);
        position += static_cast<std::uint32_t>(item.name.size() + 1);
    }
    for (const ArchiveItem& item : items) {
        AppendText(a, item.name);
        a.push_back(0);
    }
    for (const ArchiveItem& item : items) {
        BsaFileEntry e;
        // SetName lower-cases only this copy. The name block above keeps the item's spelling, so a
        // name with capitals is stored with them beside the pair of its lower-case form.
        e.SetName(item.name);
        AppendU32(a, e.hash1);
        AppendU32(a, e.hash2);
    }
    AppendText(a, data);
    return a;
}

std::string AsString(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The extern declaration in the included header gives this constant external linkage, which a
// const object would otherwise lack. The rows follow directory order, so the offsets do not
// ascend.
const char* const EXAMPLE_LISTING =
    "Archive content:\n"
    "\n"
    "    Offset     Size     Hash1    Hash2  Name\n"
    "---------- --------  -------- --------  --------------------------------------\n"
    "        10       20  68731608 D4B7713E  meshes\\x.nif\n"
    "         0       10  6E6F631A 4EE83DCF  icons\\b.tga\n"
    "        30       30  741D1701 429597C6  textures\\a.dds\n";

}  // namespace zv::test
