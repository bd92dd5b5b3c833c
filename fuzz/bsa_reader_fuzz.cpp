// libFuzzer target for the archive reader: decodes the header and the directory of an
// arbitrary byte image with the checks that the reader makes before it trusts a number.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "bsa/bsa_file_entry.h"
#include "bsa/bsa_layout.h"

namespace {

// Larger inputs only slow the fuzzer down; the directory rules show at small sizes.
constexpr std::size_t MAX_INPUT = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > MAX_INPUT) return 0;
    // An exact-size copy, so that the sanitizer sees any read past the input.
    const std::vector<std::uint8_t> image(data, data + size);
    zv::BsaHeader header;
    std::vector<zv::BsaFileEntry> entries;
    const zv::BsaReadResult result = zv::DecodeArchive(image, header, entries);
    if (result.status == zv::BsaReadStatus::Valid) {
        // What the reader accepts lies inside the image: one entry per file, every name taken
        // from the names block (entries may share a name; the reader does not check that).
        if (entries.size() != header.fileCount) __builtin_trap();
        for (const zv::BsaFileEntry& e : entries)
            if (e.name.size() >= size || e.nameLength != e.name.size()) __builtin_trap();
    }
    return 0;
}
