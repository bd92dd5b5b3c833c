#pragma once
// The rename table (the CFG array): one entry per resource file name, sorted by kind and name.

#include <cstdint>
#include <optional>
#include <string_view>

#include "tables/resource_kind.h"
#include "tables/resource_names.h"
#include "tables/table_store.h"

namespace zv {

inline constexpr std::uint32_t MAX_CONFIG = 1000000;
// Room for a name of at most 99 characters and its terminator.
inline constexpr std::size_t CFG_NAME_SIZE = 100;

struct CfgEntry {
    char originalName[CFG_NAME_SIZE];  // path relative to the kind's folder
    char newName[CFG_NAME_SIZE];       // the path it is to have
    std::int32_t stemLength;           // for ".dds" names the length up to and including the dot
    std::uint32_t renamedCount;        // files renamed by this entry in this operation
    std::uint32_t refCount;            // references counted in this operation
    std::uint32_t firstRefRow;         // first reference row, after the reference sort
    ResourceKind kind;
    std::uint32_t line;                // the configuration line it was read from (0: none)
};

struct CfgTable {
    TableStore<CfgEntry> entries;  // grows as entries are written
    std::uint32_t count = 0;
    std::uint32_t capacity = MAX_CONFIG;  // the most entries it takes (a test may set less)
};

// The process-wide rename table. A global because the configuration reader fills it once per
// command and every lookup of a name (scans, plans, rewrites, reports) reads it, deep below the
// command that could pass it.
extern CfgTable Cfg;

// Whether an entry renames nothing: its new name is its original name, byte for byte as the
// table holds them. An entry that changes only the case is no identity.
bool IsIdentityEntry(const CfgEntry& entry);

// Appends an entry with every field set: the two names, the stem length of the original name,
// the kind, the configuration line it comes from (0: none), and all counters at 0. The caller
// has checked that the table has room and that both names fit their fields. Returns the new
// entry's index.
std::uint32_t AppendCfgEntry(ResourceKind kind, std::string_view originalName, std::string_view newName,
                             std::uint32_t line = 0);

// Orders two entries by kind, then by original name without regard to case.
int CompareCfgEntries(const CfgEntry& a, const CfgEntry& b);

// Sorts entries 0 to count - 1 with CompareCfgEntries.
void SortCfgTable();

// Compares entry `index` with the key (kind, name); ".dds" icon and texture entries compare by
// their stem only.
int CompareCfgEntryWithName(std::uint32_t index, ResourceKind kind, std::string_view name);

// The index of the entry matching (kind, name), or Cfg.count when there is none. The first and
// the last entry are tested first; the first entry tested that matches is the result.
std::uint32_t FindCfgEntry(ResourceKind kind, std::string_view name);

// The index of the entry of that kind whose original name is the name (without regard to case,
// whatever its extension), or Cfg.count when there is none.
std::uint32_t FindCfgEntryByPath(ResourceKind kind, std::string_view name);

// FindCfgEntry for the name held in a plugin subrecord's data (its text up to the first NUL,
// never past the data); Cfg.count when the record has no such subrecord.
std::uint32_t FindCfgEntryBySubRecord(std::optional<std::string_view> subRecordData, ResourceKind kind);

}  // namespace zv
