#pragma once
// The rename table's entries that names stand for, found through the game's name rules
// (references/engine_names.h) rather than by the names as written.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "references/engine_names.h"

namespace zv {

// The rename table as the files of one kind: during a scan it holds exactly one folder's files.
// Names of other kinds are looked up beside it (none: no file of those kinds is known).
class TableLookup : public ResourceLookup {
public:
    explicit TableLookup(ResourceKind held, const ResourceLookup* beside = nullptr) : held_(held), beside_(beside) {}
    bool Has(ResourceKind kind, std::string_view path) const override;

private:
    ResourceKind held_;
    const ResourceLookup* beside_;
};

// The files of a mod's folder lists, and the rename table's original names beside them: what a
// rename resolves the names of meshes and plugins against (an entry stands for a file that the
// names may mean even when the mod lacks it).
class ListedOrEntryLookup : public ResourceLookup {
public:
    // Adds the files of a folder, each by its path below the folder.
    void AddFile(ResourceKind kind, std::string_view path);
    bool Has(ResourceKind kind, std::string_view path) const override;

private:
    std::unordered_set<std::string> files_;  // KindNameKey of each file
};

// Makes a lookup the one that FindResolvedCfgEntry resolves names against while it lives; the
// one before comes back after it. Set on the thread that collects the references, before any
// worker that resolves names starts. The lookup must have every entry of the table as a file of
// its kind (as TableLookup and ListedOrEntryLookup do).
class ResolvingScope {
public:
    explicit ResolvingScope(const ResourceLookup& lookup);
    ~ResolvingScope();
    ResolvingScope(const ResolvingScope&) = delete;
    ResolvingScope& operator=(const ResolvingScope&) = delete;

private:
    const ResourceLookup* previous_;
};

// The index of the entry for the file that a name of a kind resolves to, or Cfg.count when the
// name resolves to no file of the table. Without a ResolvingScope the table's own entries are the
// files, of whatever kind the name is.
// The route that the name took to its file goes to `route` when given.
std::uint32_t FindResolvedCfgEntry(ResourceKind kind, std::string_view name, ImageSize size = {},
                                   NameRoute* route = nullptr);

}  // namespace zv
