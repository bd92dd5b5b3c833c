#include "references/resolved_entries.h"

#include "tables/cfg_table.h"
#include "tables/resource_kind.h"

namespace zv {
namespace {

// The lookup that the names are resolved against; none: the table's entries of every kind.
const ResourceLookup* activeLookup = nullptr;

// The table's entries of every kind as the files.
class WholeTable : public ResourceLookup {
public:
    bool Has(ResourceKind kind, std::string_view path) const override {
        return FindCfgEntryByPath(kind, path) < Cfg.count;
    }
};

}  // namespace

bool TableLookup::Has(ResourceKind kind, std::string_view path) const {
    if (kind == held_) return FindCfgEntryByPath(kind, path) < Cfg.count;
    return beside_ != nullptr && beside_->Has(kind, path);
}

ResolvingScope::ResolvingScope(const ResourceLookup& lookup) : previous_(activeLookup) { activeLookup = &lookup; }

ResolvingScope::~ResolvingScope() { activeLookup = previous_; }

void ListedOrEntryLookup::AddFile(ResourceKind kind, std::string_view path) { files_.insert(KindNameKey(kind, path)); }

bool ListedOrEntryLookup::Has(ResourceKind kind, std::string_view path) const {
    return files_.contains(KindNameKey(kind, path)) || FindCfgEntryByPath(kind, path) < Cfg.count;
}

std::uint32_t FindResolvedCfgEntry(ResourceKind kind, std::string_view name, ImageSize size, NameRoute* route) {
    static const WholeTable wholeTable;
    const ResourceLookup& lookup = activeLookup != nullptr ? *activeLookup : wholeTable;
    // Every lookup here has the table's entries among its files: an entry of the name itself,
    // tried first, is the file.
    if (TriesItselfFirst(kind, name)) {
        const std::uint32_t entry = FindCfgEntryByPath(kind, name);
        if (entry < Cfg.count) {
            if (route != nullptr) *route = NameRoute::AsWritten;
            return entry;
        }
    }
    const std::optional<ResolvedName> found = ResolveResourceName(kind, name, lookup, size);
    if (!found) return Cfg.count;
    if (route != nullptr) *route = found->route;
    return FindCfgEntryByPath(found->kind, found->path);
}

}  // namespace zv
