/*
 * Turns an archive's header and directory into bytes and back. Writing expects entries whose
 * sizes, offsets and hashes are already set. Reading goes from DecodeArchive through DecodeHeader
 * to DecodeDirectory, which fetches each name with StoredName, hashes it again and compares the
 * result with the stored pair. The files' own data is neither written nor read here.
 */
#include "bsa/bsa_layout.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace zv {

std::vector<std::uint8_t> EncodeHeader(const BsaHeader& header) {
    std::vector<std::uint8_t> bytes(BSA_HEADER_SIZE);
    WriteU32Le(bytes, 0, header.version);
    WriteU32Le(bytes, 4, header.hashTableOffset);
    WriteU32Le(bytes, 8, header.fileCount);
    return bytes;
}

BsaHeader DecodeHeader(std::span<const std::uint8_t> bytes) {
    return BsaHeader{ReadU32Le(bytes, 0), ReadU32Le(bytes, 4), ReadU32Le(bytes, 8)};
}

// header.hashTableOffset must already count every name and its zero byte, since the hash pairs go
// there and not to where the names happen to end. For a.nif and b.nif the name offsets are 0 and
// 6, H is 24 + 12 = 36 and the image takes 52 bytes.
void EncodeDirectory(const BsaHeader& header, const std::vector<BsaFileEntry>& entries,
                     std::span<std::uint8_t> buffer) {
    const std::size_t n = entries.size();
    const std::size_t namesBlock = 12 * n;
    std::size_t p = 0;  // position in the names block
    for (std::size_t i = 0; i < n; ++i) {
        const BsaFileEntry& e = entries[i];
        std::memcpy(buffer.data() + namesBlock + p, e.name.data(), e.name.size());
        buffer[namesBlock + p + e.name.size()] = 0;
        WriteU32Le(buffer, 8 * n + 4 * i, static_cast<std::uint32_t>(p));
        p += e.name.size() + 1;
        WriteU32Le(buffer, 8 * i, e.size);
        WriteU32Le(buffer, 8 * i + 4, e.offset);
        WriteU32Le(buffer, header.hashTableOffset + 8 * i, e.hash1);
        WriteU32Le(buffer, header.hashTableOffset + 8 * i + 4, e.hash2);
    }
}

bool NamesBlockFits(const BsaHeader& header) {
    // In 64 bits, because 12 times a 32-bit count can wrap to a small number and pass the test.
    return std::uint64_t{header.hashTableOffset} >= 12 * std::uint64_t{header.fileCount};
}

std::optional<std::string_view> StoredName(std::span<const std::uint8_t> directory, std::size_t n,
                                           std::size_t hashTable, std::size_t i) {
    const std::size_t namesBlock = 12 * n;
    const std::uint32_t nameOffset = ReadU32Le(directory, 8 * n + 4 * i);
    // The subtraction wraps when hashTable is below 12 n, so NamesBlockFits must hold first. An
    // offset equal to the block's length is refused too, which keeps first dereferenceable.
    if (nameOffset >= hashTable - namesBlock) return std::nullopt;
    const auto first = directory.begin() + static_cast<std::ptrdiff_t>(namesBlock + nameOffset);
    const auto last = directory.begin() + static_cast<std::ptrdiff_t>(hashTable);
    const auto zero = std::find(first, last, std::uint8_t{0});
    if (zero == last) return std::nullopt;
    // The view points into directory and is valid only as long as those bytes are.
    return std::string_view(reinterpret_cast<const char*>(&*first), static_cast<std::size_t>(zero - first));
}

BsaReadResult DecodeDirectory(const BsaHeader& header, std::span<const std::uint8_t> directory,
                              std::vector<BsaFileEntry>& entries) {
    entries.clear();
    const std::size_t n = header.fileCount;
    const std::size_t hashTable = header.hashTableOffset;
    if (directory.size() != header.DirectorySize()) return {BsaReadStatus::Damaged, {}};
    // The records and name offsets stand before the names block, which ends at the hash table.
    if (!NamesBlockFits(header)) return {BsaReadStatus::Damaged, {}};
    // Sized only after the checks above have tied n to the bytes present, so a false count cannot
    // demand a huge allocation.
    entries.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::optional<std::string_view> stored = StoredName(directory, n, hashTable, i);
        if (!stored) return {BsaReadStatus::Damaged, {}};
        BsaFileEntry& e = entries[i];
        // Hashes the lower-cased name; failedName below keeps the stored spelling.
        e.SetName(*stored);
        e.SetSizeAndOffset(ReadU32Le(directory, 8 * i), ReadU32Le(directory, 8 * i + 4));
        if (e.hash1 != ReadU32Le(directory, hashTable + 8 * i) ||
            e.hash2 != ReadU32Le(directory, hashTable + 8 * i + 4))
            return {BsaReadStatus::HashMismatch, std::string(*stored)};
    }
    return {BsaReadStatus::Valid, {}};
}

BsaReadResult DecodeArchive(std::span<const std::uint8_t> image, BsaHeader& header,
                            std::vector<BsaFileEntry>& entries) {
    entries.clear();
    if (image.size() < BSA_HEADER_SIZE) return {BsaReadStatus::Damaged, {}};
    header = DecodeHeader(image);
    if (header.version != BSA_VERSION) return {BsaReadStatus::UnsupportedVersion, {}};
    const std::uint64_t directorySize = header.DirectorySize();
    // The subtraction cannot wrap, as the image holds at least a header by now.
    if (directorySize > image.size() - BSA_HEADER_SIZE) return {BsaReadStatus::Damaged, {}};
    return DecodeDirectory(header, image.subspan(BSA_HEADER_SIZE, static_cast<std::size_t>(directorySize)),
                           entries);
}

}  // namespace zv
