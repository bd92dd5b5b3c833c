/*
 * Fills, sorts and searches the global rename table Cfg. Entries are appended at the end, and
 * SortCfgTable must run before the searches, which rely on the order by kind and then by name
 * without case. A search that finds nothing returns Cfg.count, so callers compare with that and
 * not with 0, which is a real index.
 */
#include "tables/cfg_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/names.h"
#include "tables/resource_names.h"

namespace zv {

bool IsIdentityEntry(const CfgEntry& entry) {
    return std::strncmp(entry.originalName, entry.newName, CFG_NAME_SIZE) == 0;
}

std::uint32_t AppendCfgEntry(ResourceKind kind, std::string_view originalName, std::string_view newName,
                             std::uint32_t line) {
    // Indexing grows the store when needed and may move its block, so this reference holds only
    // until a later append.
    CfgEntry& e = Cfg.entries[Cfg.count];
    const std::size_t originalLength = std::min(originalName.size(), CFG_NAME_SIZE - 1);
    const std::size_t newLength = std::min(newName.size(), CFG_NAME_SIZE - 1);
    std::memcpy(e.originalName, originalName.data(), originalLength);
    e.originalName[originalLength] = '\0';
    std::memcpy(e.newName, newName.data(), newLength);
    e.newName[newLength] = '\0';
    // Measured on the stored copy, so the stem stays within the field; the terminator must already
    // be in place.
    e.stemLength = StemLength(e.originalName);
    e.renamedCount = 0;
    e.refCount = 0;
    e.firstRefRow = 0;
    e.kind = kind;
    e.line = line;
    return Cfg.count++;
}

int CompareCfgEntries(const CfgEntry& a, const CfgEntry& b) {
    if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
    return CompareNoCase(a.originalName, b.originalName);
}

void SortCfgTable() {
    // Entries move here, so indices returned by AppendCfgEntry no longer hold afterwards.
    std::sort(Cfg.entries.get(), Cfg.entries.get() + Cfg.count,
              [](const CfgEntry& a, const CfgEntry& b) { return CompareCfgEntries(a, b) < 0; });
}

int CompareCfgEntryWithName(std::uint32_t index, ResourceKind kind, std::string_view name) {
    const CfgEntry& e = Cfg.entries[index];
    if (e.kind != kind) return e.kind < kind ? -1 : 1;
    if ((kind == KIND_ICONS || kind == KIND_TEXTURES) && e.stemLength != 0) {
        // The name is longer than its stem, so its stem alone compares the same, and no
        // length of the whole name is needed.
        const auto stem = static_cast<std::size_t>(e.stemLength);
        // For "sword.dds" the stem is 6, so only "sword." is compared and "sword.tga" matches too.
        return CompareNoCasePrefix(std::string_view(e.originalName, stem), name, stem);
    }
    return CompareNoCase(e.originalName, name);
}

std::uint32_t FindCfgEntry(ResourceKind kind, std::string_view name) {
    const std::uint32_t n = Cfg.count;
    if (n == 0) return 0;
    int c = CompareCfgEntryWithName(0, kind, name);
    if (c > 0) return n;
    if (c == 0) return 0;
    std::uint32_t hi = n - 1;
    c = CompareCfgEntryWithName(hi, kind, name);
    if (c < 0) return n;
    if (c == 0) return hi;
    std::uint32_t lo = 0;
    // Both ends are already ruled out: lo sorts before the key and hi after it. With 4 entries and
    // a key between 1 and 2, mid is 1, then 2, then 1 again, where lo == mid ends the search.
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        c = CompareCfgEntryWithName(mid, kind, name);
        if (c == 0) return mid;
        if (c < 0) {
            if (lo == mid) return n;
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return n;
}

std::uint32_t FindCfgEntryByPath(ResourceKind kind, std::string_view name) {
    const CfgEntry* begin = Cfg.entries.get();
    const CfgEntry* end = begin + Cfg.count;
    const auto before = [](const CfgEntry& e, const std::pair<ResourceKind, std::string_view>& key) {
        if (e.kind != key.first) return e.kind < key.first;
        return CompareNoCase(e.originalName, key.second) < 0;
    };
    // The whole name counts here, extension included, so "sword.tga" does not find "sword.dds".
    const CfgEntry* found = std::lower_bound(begin, end, std::pair{kind, name}, before);
    if (found == end || found->kind != kind || CompareNoCase(found->originalName, name) != 0) return Cfg.count;
    return static_cast<std::uint32_t>(found - begin);
}

std::uint32_t FindCfgEntryBySubRecord(std::optional<std::string_view> subRecordData, ResourceKind kind) {
    if (!subRecordData) return Cfg.count;
    std::string_view text = *subRecordData;
    const std::size_t end = text.find('\0');
    if (end != std::string_view::npos) text = text.substr(0, end);
    return FindCfgEntry(kind, text);
}

}  // namespace zv
