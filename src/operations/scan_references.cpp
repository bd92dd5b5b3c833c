#include "operations/scan_references.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "log/message_log.h"
#include "log/progress.h"
#include "operations/keep_list.h"
#include "operations/mod_lists.h"
#include "operations/path_text.h"
#include "platform/fs.h"
#include "references/companions.h"
#include "references/mesh_textures.h"
#include "references/plugin_refs.h"
#include "references/resolved_entries.h"
#include "tables/cfg_table.h"
#include "tables/xref_table.h"

namespace zv {
namespace {

// Whether a file can be an entry: its relative path fits the entry's name fields. A file that
// does not is reported and left out rather than stored under a cut name.
bool FitsEntry(const FileList& list, std::uint32_t index) {
    if (list.RelativePath(index).size() <= MAX_ENTRY_NAME) return true;
    PrintMessage("!WARNING! Skipped %s - its name is longer than 99 characters",
                 list.Item(index)->c_str());
    return false;
}

// Fills the rename table with the files that fit, each mapped to itself.
void FillTable(const FileList& folderList, ResourceKind kind) {
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < folderList.count(); ++i)
        if (folderList.RelativePath(i).size() <= MAX_ENTRY_NAME) ++kept;
    if (kept > Cfg.capacity)
        FatalError("CFG array overloaded - increase MAX_CONFIG value to at least %u", kept);
    Cfg.count = 0;
    for (std::uint32_t i = 0; i < folderList.count(); ++i) {
        if (!FitsEntry(folderList, i)) continue;
        const std::string_view name = folderList.RelativePath(i);
        AppendCfgEntry(kind, name, name);
    }
}

// Swaps the process tables with saved ones; the process tables keep their capacities.
void SwapTables(CfgTable& cfg, XrefTable& xref) {
    std::swap(Cfg.entries, cfg.entries);
    std::swap(Cfg.count, cfg.count);
    std::swap(Xref.rows, xref.rows);
    std::swap(Xref.count, xref.count);
    std::swap(Xref.counted, xref.counted);
    std::swap(Xref.sources, xref.sources);
}

// Each entry's refCount, for telling afterwards which entries got rows meanwhile.
std::vector<std::uint32_t> RefCounts() {
    std::vector<std::uint32_t> counts(Cfg.count);
    for (std::uint32_t i = 0; i < Cfg.count; ++i) counts[i] = Cfg.entries[i].refCount;
    return counts;
}

// One NIF row, naming the mesh, for each companion of every mesh entry that has a plugin row:
// every entry counted more often than before the plugin and keep rows (countsBefore) were
// added. Only the plugin rows pass use on: a companion's own row makes nothing of its
// companions.
void CollectCompanionReferences(const std::vector<std::uint32_t>& countsBefore) {
    std::vector<std::string_view> names;
    names.reserve(Cfg.count);
    for (std::uint32_t i = 0; i < Cfg.count; ++i) names.emplace_back(Cfg.entries[i].originalName);
    const CompanionIndex companions(std::move(names));
    std::vector<char> used(Cfg.count, 0);
    for (std::uint32_t i = 0; i < Cfg.count; ++i) used[i] = Cfg.entries[i].refCount > countsBefore[i] ? 1 : 0;
    for (std::uint32_t mesh = 0; mesh < Cfg.count; ++mesh) {
        if (!used[mesh]) continue;
        for (const std::uint32_t companion : companions.CompanionsOf(mesh))
            AddReferenceRow(companion, KIND_MESHES, Cfg.entries[mesh].originalName);
    }
}

// The folders beside the scanned one that its names can reach: a book's image is looked for in
// BookArt before Textures, so each scan of the two needs the other's files.
std::optional<ResourceKind> BesideKind(ResourceKind scanned) {
    if (scanned == KIND_TEXTURES) return KIND_BOOKART;
    if (scanned == KIND_BOOKART) return KIND_TEXTURES;
    return std::nullopt;
}

// The files of the folder beside the scanned one, from lists made before or else listed once.
class BesideFolders : public ResourceLookup {
public:
    BesideFolders(ResourceKind scanned, const ListedFiles* listed) : beside_(BesideKind(scanned)), listed_(listed) {
        if (beside_ && listed_ == nullptr) own_.Add(*beside_, ListFolder(*beside_));
    }
    bool Has(ResourceKind kind, std::string_view path) const override {
        if (kind != beside_) return false;
        return (listed_ != nullptr ? *listed_ : own_).Has(kind, path);
    }

private:
    std::optional<ResourceKind> beside_;
    const ListedFiles* listed_;
    ListedFiles own_;  // without lists made before
};

}  // namespace

void ListedFiles::Add(ResourceKind kind, const FileList& list) {
    files_.reserve(files_.size() + list.count());
    for (std::uint32_t i = 0; i < list.count(); ++i) files_.insert(KindNameKey(kind, list.RelativePath(i)));
}

const ListedFiles& OptionalLists::Listed(const FileList& textures) {
    if (!listed_) {
        listed_.emplace();
        listed_->Add(KIND_TEXTURES, textures);
        if (std::find(kinds_.begin(), kinds_.end(), KIND_BOOKART) != kinds_.end()) listed_->Add(KIND_BOOKART, List(KIND_BOOKART));
    }
    return *listed_;
}

const FileList& OptionalLists::List(ResourceKind kind) {
    for (const auto& [listedKind, list] : lists_)
        if (listedKind == kind) return *list;
    lists_.emplace_back(kind, std::make_unique<FileList>(FolderOf(kind).name, FolderOf(kind).walked));
    return *lists_.back().second;
}

std::vector<ResourceKind> PresentOptionalKinds() {
    std::vector<ResourceKind> present;
    for (const ResourceKind kind : OPTIONAL_KINDS)
        if (platform::IsDirectory(FolderOf(kind).name)) present.push_back(kind);
    return present;
}

void ScanCache::ReadPluginsAhead(const std::string& pluginFolder) {
    std::vector<PluginPath> plugins;
    for (const std::string& path : FileList::FilesAhead(pluginFolder, false))
        plugins.push_back({pluginFolder + "\\", FileNameOf(path)});
    plugins_.ReadAhead(std::move(plugins));
}

void ScanCache::ReadMeshesAhead(const std::string& meshFolder) {
    meshes_.ReadAhead(FileList::FilesAhead(meshFolder, true));
}

void SavedScan::Take() {
    SwapTables(cfg_, xref_);
    Cfg.entries.reset();
    Cfg.count = 0;
    Xref.rows.reset();
    Xref.count = 0;
    Xref.counted = 0;
    Xref.sources.clear();
}

void SavedScan::PutBack() {
    SwapTables(cfg_, xref_);
    cfg_.entries.reset();
    cfg_.count = 0;
    xref_.rows.reset();
    xref_.count = 0;
    xref_.counted = 0;
    xref_.sources = XrefSources();
}

void SavedScan::Exchange(const FileList& savedList) {
    for (std::uint32_t i = 0; i < savedList.count(); ++i) FitsEntry(savedList, i);
    SwapTables(cfg_, xref_);
}

void ScanReferences(const FileList& folderList, ResourceKind kind, const NifFileList* meshList,
                    const FileList* pluginList, const KeepList* keep, const ListedFiles* listed) {
    FillTable(folderList, kind);
    // The entries' indices are fixed from here on: the rows refer to them.
    SortCfgTable();
    Xref.count = 0;
    Xref.counted = 0;
    // The names are resolved as the game resolves them, against the table's files and those beside.
    const BesideFolders beside(kind, listed);
    const TableLookup lookup(kind, &beside);
    const ResolvingScope resolving(lookup);
    if (meshList != nullptr) {
        ProgressScope progress("Scanning meshes", meshList->count());
        for (std::uint32_t i = 0; i < meshList->count(); ++i) {
            CollectNifTextureRefs(*meshList->Item(i), meshList->RelativePath(i));
            progress.Advance();
        }
    }
    // The plugin and keep rows come next: an entry counted more often afterwards has one.
    const std::vector<std::uint32_t> countsBefore = kind == KIND_MESHES ? RefCounts() : std::vector<std::uint32_t>();
    if (pluginList != nullptr) {
        const std::string folderPrefix = pluginList->folder + "\\";
        std::vector<PluginPath> plugins;
        plugins.reserve(pluginList->count());
        for (std::uint32_t i = 0; i < pluginList->count(); ++i)
            plugins.push_back({folderPrefix, FileNameOf(*pluginList->Item(i))});
        ProgressScope progress("Scanning plugins", pluginList->count());
        CollectPluginReferences(plugins, [&progress] { progress.Advance(); });
    }
    if (keep != nullptr) AddKeepReferences(*keep, folderList.folder);
    if (kind == KIND_MESHES) CollectCompanionReferences(countsBefore);
    SortXrefTable();
}

}  // namespace zv
