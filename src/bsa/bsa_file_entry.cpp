#include "bsa/bsa_file_entry.h"

#include <algorithm>
#include <tuple>

#include "formats/format_error.h"
#include "platform/names.h"

namespace zv {
namespace {

// A name byte taken as a signed 8-bit value and sign-extended: the format hashes char values
// of a compiler whose char is signed, so 0xFF counts as 0xFFFFFFFF.
std::uint32_t SignExtended(unsigned char c) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(c)));
}

std::uint32_t RotateRight(std::uint32_t value, std::uint32_t bits) {
    bits &= 31u;
    if (bits == 0) return value;
    return (value >> bits) | (value << (32u - bits));
}

}  // namespace

void BsaFileEntry::SetName(std::string_view path) {
    name = FoldedName(path);
    nameLength = static_cast<std::uint32_t>(name.size());
    ComputeHash();
}

void BsaFileEntry::ComputeHash() {
    const std::size_t length = name.size();
    const std::size_t half = length / 2;
    hash1 = 0;
    for (std::size_t i = 0; i < half; ++i)
        hash1 ^= SignExtended(static_cast<unsigned char>(name[i])) << (8 * (i % 4));
    hash2 = 0;
    for (std::size_t j = 0; j < length - half; ++j) {
        const std::uint32_t v = SignExtended(static_cast<unsigned char>(name[half + j])) << (8 * (j % 4));
        hash2 ^= v;
        // The low five bits of v are zero unless j % 4 == 0, so only every fourth byte rotates.
        hash2 = RotateRight(hash2, v & 31u);
    }
}

void BsaFileEntry::SetSizeAndOffset(std::uint32_t dataSize, std::uint32_t dataOffset) {
    size = dataSize;
    offset = dataOffset;
}

std::pair<std::string, std::string> CollidingNames(const BsaFileEntry& a, const BsaFileEntry& b) {
    // Two files whose paths differ only in case have one name in the archive: their listed
    // spellings tell them apart.
    if (a.name == b.name && !a.sourcePath.empty() && !b.sourcePath.empty()) return {a.sourcePath, b.sourcePath};
    return {a.name, b.name};
}

std::string CollisionMessage(const BsaFileEntry& a, const BsaFileEntry& b) {
    const auto [first, second] = CollidingNames(a, b);
    return "Hash map collision between " + first + " and " + second + ". Please rename one of the files.";
}

int CompareByHash(const BsaFileEntry& a, const BsaFileEntry& b) {
    if (a.hash1 != b.hash1) return a.hash1 < b.hash1 ? -1 : 1;
    if (a.hash2 != b.hash2) return a.hash2 < b.hash2 ? -1 : 1;
    throw FormatError(CollisionMessage(a, b));
}

int CompareByName(const BsaFileEntry& a, const BsaFileEntry& b) { return CompareNoCase(a.name, b.name); }

std::vector<std::pair<std::size_t, std::size_t>> HashCollisions(const std::vector<BsaFileEntry>& entries) {
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto key = [&](std::size_t i) { return std::tie(entries[i].hash1, entries[i].hash2, entries[i].name); };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b) || (key(a) == key(b) && a < b); });
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t run = 0; run < order.size();) {
        std::size_t end = run + 1;
        const auto samePair = [&](std::size_t i) {
            return entries[i].hash1 == entries[order[run]].hash1 && entries[i].hash2 == entries[order[run]].hash2;
        };
        while (end < order.size() && samePair(order[end])) ++end;
        for (std::size_t a = run; a < end; ++a)
            for (std::size_t b = a + 1; b < end; ++b) pairs.emplace_back(order[a], order[b]);
        run = end;
    }
    return pairs;
}

void SortByHash(std::vector<BsaFileEntry>& entries) {
    // A sort compares every two entries that end up side by side, so equal pairs always meet.
    std::sort(entries.begin(), entries.end(), [](const BsaFileEntry& a, const BsaFileEntry& b) {
        return &a != &b && CompareByHash(a, b) < 0;
    });
}

void SortByName(std::vector<BsaFileEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const BsaFileEntry& a, const BsaFileEntry& b) {
        return CompareByName(a, b) < 0;
    });
}

}  // namespace zv
