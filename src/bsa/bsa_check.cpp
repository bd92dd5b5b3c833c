#include "bsa/bsa_check.h"

#include "bsa/bsa_data.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <optional>
#include <string_view>
#include <tuple>

namespace zv {
namespace {

// A problem's line, formatted as the log's messages are.
template <typename... Args>
std::string Line(const char* format, Args... args) {
    const int needed = std::snprintf(nullptr, 0, format, args...);
    std::string text(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

// The hash pair that the directory stores for entry i.
struct StoredPair {
    std::uint32_t hash1;
    std::uint32_t hash2;
    auto operator<=>(const StoredPair&) const = default;
};

// The reader's checks, entry by entry: every name readable, every stored pair its name's pair.
// Unlike the reader, it goes on after a fault, so that every entry is looked at.
std::vector<StoredPair> CheckEntries(std::span<const std::uint8_t> directory, BsaCheckResult& check) {
    const std::size_t n = check.header.fileCount;
    const std::size_t hashTable = check.header.hashTableOffset;
    check.entries.resize(n);
    const std::size_t problemsBefore = check.problems.size();
    std::vector<StoredPair> pairs(n);
    for (std::size_t i = 0; i < n; ++i) {
        BsaFileEntry& e = check.entries[i];
        e.SetSizeAndOffset(ReadU32Le(directory, 8 * i), ReadU32Le(directory, 8 * i + 4));
        pairs[i] = {ReadU32Le(directory, hashTable + 8 * i), ReadU32Le(directory, hashTable + 8 * i + 4)};
        const std::optional<std::string_view> stored = StoredName(directory, n, hashTable, i);
        if (!stored) {
            check.problems.push_back(Line("ERROR: The name of entry %u does not lie inside the names block",
                                          static_cast<unsigned>(i)));
            continue;
        }
        e.SetName(*stored);
        if (e.hash1 != pairs[i].hash1 || e.hash2 != pairs[i].hash2)
            check.problems.push_back("ERROR: Hash failed validation for " + std::string(*stored));
    }
    check.namesSound = check.problems.size() == problemsBefore;
    return pairs;
}

// The writer's order: ascending stored pairs, none twice (pairs in hash order, names of a pair
// in name order).
void CheckOrder(const std::vector<StoredPair>& pairs, BsaCheckResult& check) {
    for (std::size_t i = 1; i < pairs.size(); ++i)
        if (pairs[i] < pairs[i - 1])
            check.problems.push_back("ERROR: " + EntryLabel(check, i) + " is out of hash order after " +
                                     EntryLabel(check, i - 1));
    std::vector<std::size_t> order(pairs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(pairs[a], check.entries[a].name, a) < std::tie(pairs[b], check.entries[b].name, b);
    });
    for (std::size_t k = 1; k < order.size(); ++k) {
        if (pairs[order[k]] != pairs[order[k - 1]]) continue;
        std::size_t first = k - 1;  // every entry of a run is named with the run's first
        while (first > 0 && pairs[order[first - 1]] == pairs[order[k]]) --first;
        check.problems.push_back(Line("ERROR: %s and %s share the hash pair %08X %08X",
                                      EntryLabel(check, order[first]).c_str(), EntryLabel(check, order[k]).c_str(),
                                      static_cast<unsigned>(pairs[order[k]].hash1),
                                      static_cast<unsigned>(pairs[order[k]].hash2)));
    }
}

// Where the data lies: inside the file, and no two files' bytes in common.
void CheckData(std::uint64_t fileSize, BsaCheckResult& check) {
    const std::vector<BsaFileEntry>& entries = check.entries;
    check.dataInside = true;
    std::uint64_t furthest = 0;  // the end of the data that reaches furthest so far
    std::size_t holder = 0;       // the entry whose data reaches there
    for (std::size_t i : DataOrder(entries)) {
        const std::uint64_t begin = entries[i].offset;
        const std::uint64_t end = begin + entries[i].size;
        if (check.DataStart() + end > fileSize) {
            check.problems.push_back("ERROR: The data of " + EntryLabel(check, i) + " lies past the end of the archive");
            check.dataInside = false;
        }
        if (entries[i].size == 0) continue;
        if (begin < furthest)
            check.problems.push_back("ERROR: The data of " + EntryLabel(check, i) + " overlaps the data of " +
                                     EntryLabel(check, holder));
        if (end > furthest) {
            furthest = end;
            holder = i;
        }
    }
}

}  // namespace

std::string EntryLabel(const BsaCheckResult& check, std::size_t index) {
    if (index < check.entries.size() && !check.entries[index].name.empty()) return check.entries[index].name;
    return Line("entry %u", static_cast<unsigned>(index));
}

BsaCheckResult CheckBsaArchive(const BsaImage& image, const std::string& path) {
    BsaCheckResult check;
    const std::string damaged = "ERROR: BSA archive " + path + " is damaged: ";
    if (image.bytes.size() < BSA_HEADER_SIZE) {
        check.problems.push_back(damaged + "the file ends inside the header");
        return check;
    }
    check.header = DecodeHeader(image.bytes);
    if (check.header.version != BSA_VERSION) {
        check.problems.push_back(Line("ERROR: Unsupported version %0X of the BSA file",
                                      static_cast<unsigned>(check.header.version)));
        return check;
    }
    if (image.bytes.size() - BSA_HEADER_SIZE < check.header.DirectorySize()) {
        check.problems.push_back(damaged + "the file ends inside the directory");
        return check;
    }
    if (!NamesBlockFits(check.header)) {
        check.problems.push_back(damaged + "the hash table begins inside the file records");
        return check;
    }
    check.directoryRead = true;
    const auto directory = std::span<const std::uint8_t>(image.bytes)
                               .subspan(BSA_HEADER_SIZE, static_cast<std::size_t>(check.header.DirectorySize()));
    const std::vector<StoredPair> pairs = CheckEntries(directory, check);
    CheckOrder(pairs, check);
    CheckData(image.fileSize, check);
    return check;
}

}  // namespace zv
