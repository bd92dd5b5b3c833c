#pragma once
// One file of a BSA archive: its lower-cased name, the name's two hashes, and where its data
// lies. The writer and the reader share it; the directory is kept in hash order, the data in
// name order.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv {

struct BsaFileEntry {
    // Stores a lower-cased copy of the path (A-Z only, no locale) and hashes it.
    void SetName(std::string_view path);
    // Computes hash1 and hash2 from name, bit for bit as the archive format defines them.
    void ComputeHash();
    // Stores the data size and the data offset (from the start of the data block).
    void SetSizeAndOffset(std::uint32_t dataSize, std::uint32_t dataOffset);

    std::string name;            // the path as stored and hashed, lower case (meshes\x.nif)
    std::uint32_t nameLength = 0;  // characters of name, without the terminator
    std::uint32_t size = 0;        // bytes of data
    std::uint32_t offset = 0;      // data position, counted from the start of the data block
    std::uint32_t hash1 = 0;       // hash of the first half of name
    std::uint32_t hash2 = 0;       // hash of the second half of name
    std::string sourcePath;      // the listed spelling that reaches the file; writer only
};

// The names of two entries whose names hash to the same pair, for a message: their archive
// names, or where these are one name (files that differ only in case) their listed spellings.
std::pair<std::string, std::string> CollidingNames(const BsaFileEntry& a, const BsaFileEntry& b);

// The message that two entries whose names hash to the same pair are reported with.
std::string CollisionMessage(const BsaFileEntry& a, const BsaFileEntry& b);

// The hash order: hash1, then hash2, as unsigned numbers. Two entries with the same pair cannot
// share an archive: that throws FormatError with the collision message. Never returns 0.
int CompareByHash(const BsaFileEntry& a, const BsaFileEntry& b);

// The name order: names compared without regard to case, bytes unsigned.
int CompareByName(const BsaFileEntry& a, const BsaFileEntry& b);

// Every two entries with the same hash pair, each pair once: pairs in hash order, the two
// entries of a pair in name order (the first entry of a pair is the one listed first), so that
// every platform names the same pairs in the same order.
std::vector<std::pair<std::size_t, std::size_t>> HashCollisions(const std::vector<BsaFileEntry>& entries);

// Sorts entries into the hash order (the directory order); a collision throws FormatError.
void SortByHash(std::vector<BsaFileEntry>& entries);

// Sorts entries into the name order (the data order).
void SortByName(std::vector<BsaFileEntry>& entries);

}  // namespace zv
