#pragma once
// The byte layout of a BSA archive, version 0x100. All numbers are 32-bit little-endian.
//
//   offset 0         version (0x100)
//          4         H, the hash table offset, counted from offset 12: 12 n + the name bytes
//          8         n, the number of files
//          12        n file records: data size, data offset (from the start of the data block)
//          12 + 8n   n name offsets, counted from the start of the names block
//          12 + 12n  the names block: every name and its zero byte, back to back
//          12 + H    n hash pairs: hash1, hash2
//          12 + H + 8n   the data block: the files' bytes, back to back
//
// Records, name offsets, names and hash pairs follow the directory (hash) order; the data block
// follows the name order.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bsa/bsa_file_entry.h"
#include "platform/little_endian.h"

namespace zv {

// The one archive version this tool writes and reads.
inline constexpr std::uint32_t BSA_VERSION = 0x100;
// Bytes of the header: version, hash table offset, file count.
inline constexpr std::size_t BSA_HEADER_SIZE = 12;

// The three numbers of an archive's header.
struct BsaHeader {
    std::uint32_t version = BSA_VERSION;
    std::uint32_t hashTableOffset = 0;  // H
    std::uint32_t fileCount = 0;        // n

    // Bytes of the directory, everything between the header and the data block: H + 8 n.
    std::uint64_t DirectorySize() const { return std::uint64_t{hashTableOffset} + 8 * std::uint64_t{fileCount}; }
};

// The header's 12 bytes.
std::vector<std::uint8_t> EncodeHeader(const BsaHeader& header);

// The header from the first 12 bytes of an archive; the caller has checked that they are there.
BsaHeader DecodeHeader(std::span<const std::uint8_t> bytes);

// Writes the directory image of entries in directory order into a buffer of at least
// header.DirectorySize() bytes.
void EncodeDirectory(const BsaHeader& header, const std::vector<BsaFileEntry>& entries,
                     std::span<std::uint8_t> buffer);

// Whether the hash table begins at or after the end of the file records and name offsets, so
// that a names block lies between them.
bool NamesBlockFits(const BsaHeader& header);

// The stored name of entry i in a directory image whose names block fits: the zero-ended text at
// its name offset, which must lie inside the names block [12 n, H) together with its zero byte.
// Nothing when it does not.
std::optional<std::string_view> StoredName(std::span<const std::uint8_t> directory, std::size_t n,
                                           std::size_t hashTable, std::size_t i);

// What reading an archive's header and directory came to.
enum class BsaReadStatus {
    Valid,               // every stored name hashes to its stored pair
    Damaged,             // too short, a name offset outside the names block, or a name unended
    UnsupportedVersion,  // the version is not 0x100
    HashMismatch,        // a stored name does not hash to its stored pair
};

// What the reader found, and on a hash mismatch the name as stored.
struct BsaReadResult {
    BsaReadStatus status = BsaReadStatus::Valid;
    std::string failedName;
};

// Rebuilds the entries from a directory image of exactly header.DirectorySize() bytes, in
// directory order, validating every name's hash pair; stops at the first fault.
BsaReadResult DecodeDirectory(const BsaHeader& header, std::span<const std::uint8_t> directory,
                              std::vector<BsaFileEntry>& entries);

// Reads the header and the directory from the start of an archive image (the data block may
// follow or be missing): version first, then the length of the directory, then each entry.
BsaReadResult DecodeArchive(std::span<const std::uint8_t> image, BsaHeader& header,
                            std::vector<BsaFileEntry>& entries);

}  // namespace zv
