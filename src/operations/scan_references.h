#pragma once
// The reference scan shared by the template, the usage report and the deletion: the rename
// table filled with one folder's files, and where each of them is used.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "operations/mod_lists.h"
#include "platform/fs.h"
#include "references/plugin_refs.h"
#include "references/resolved_entries.h"
#include "resources/file_list.h"
#include "resources/nif_textures.h"
#include "tables/cfg_table.h"
#include "tables/resource_kind.h"
#include "tables/xref_table.h"

namespace zv {

class KeepList;

// Keeps what the walks and scans read, so that a command that scans several times reads each
// plugin and mesh once; for the life of a command that changes no plugin or mesh meanwhile.
class ScanCache {
public:
    // With keepStoredTextureNames, the meshes' texture names as stored are kept for the check of
    // missing references (see MeshNamesCache).
    explicit ScanCache(bool keepStoredTextureNames = false) : meshes_(keepStoredTextureNames) {}

    // Starts reading the plugins that a list of the folder (not recursive) will hold, on worker
    // threads at once, so that the walks and scans before their turn go on meanwhile.
    void ReadPluginsAhead(const std::string& pluginFolder);
    // Starts reading the files that a walk of the folder (recursive) will look at, on worker
    // threads at once, for a mesh walk to come after other work.
    void ReadMeshesAhead(const std::string& meshFolder);

private:
    PluginNamesCache plugins_;
    MeshNamesCache meshes_;
    platform::ResolvedFolders folders_;  // the scans remove files only, never a folder
};

// The tables of one finished scan, taken out of the way so that other scans can run, and put
// back in place of scanning the same lists again (which would give the very same tables).
class SavedScan {
public:
    // Takes the tables as the last scan left them; they are empty afterwards.
    void Take();
    // Puts the saved tables in place, with the warnings that scanning savedList gives, and
    // keeps the tables that were in place instead.
    void Exchange(const FileList& savedList);
    // Puts the saved tables back in place without a warning (the scan gave them); the tables in
    // place go.
    void PutBack();
    // The saved tables, to read in place.
    const CfgTable& cfg() const { return cfg_; }
    const XrefTable& xref() const { return xref_; }

private:
    CfgTable cfg_;
    XrefTable xref_;
};

// The files of folder lists, for the scans after them to look names up in instead of walking the
// folders again; a file that the command removes is taken out.
class ListedFiles : public ResourceLookup {
public:
    // Adds every file of a list, each by its path below the list's folder.
    void Add(ResourceKind kind, const FileList& list);
    // Takes out a file by its path below its folder.
    void Remove(ResourceKind kind, std::string_view path) { files_.erase(KindNameKey(kind, path)); }
    bool Has(ResourceKind kind, std::string_view path) const override {
        return files_.contains(KindNameKey(kind, path));
    }

private:
    std::unordered_set<std::string> files_;  // KindNameKey of each file
};

// The lists of the optional folders that the mod has, in scan order, each listed once for the
// scans of a command that changes nothing; BookArt's is listed on the first call to Listed, ahead
// of the texture scan that looks in it.
class OptionalLists {
public:
    OptionalLists() : kinds_(PresentOptionalKinds()) {}
    const std::vector<ResourceKind>& kinds() const { return kinds_; }
    // Textures' files and, where the mod has it, BookArt's: what the texture and book-art scans look in.
    const ListedFiles& Listed(const FileList& textures);
    // The list of one of the kinds (listed now if not before).
    const FileList& List(ResourceKind kind);

private:
    std::vector<ResourceKind> kinds_;
    std::vector<std::pair<ResourceKind, std::unique_ptr<FileList>>> lists_;
    std::optional<ListedFiles> listed_;
};

// The longest path relative to its folder that a rename table entry can hold.
inline constexpr std::size_t MAX_ENTRY_NAME = 99;

// Fills the rename table with the files of one folder list (each mapped to itself, of the
// given kind), sorts it, and collects the references to them from the meshes and plugins
// given (either may be null). Afterwards every entry's refCount is set and the reference rows
// are sorted with each entry's firstRefRow set. A file whose relative path is too long for an
// entry is left out with a warning line.
//
// Files that the game loads by convention count too: a file that a keep pattern matches gets
// one plugin row per matching pattern, and in a scan of the Meshes folder every animation
// companion of a mesh with a plugin row (a keep row included) gets one NIF row that names the
// mesh.
//
// The names are resolved against the files of the folders beside the scanned one that they can
// reach (a book's image is looked for in BookArt before Textures): taken from `listed` when given,
// which must hold those folders' files, else walked for this scan.
void ScanReferences(const FileList& folderList, ResourceKind kind, const NifFileList* meshList,
                    const FileList* pluginList, const KeepList* keep = nullptr,
                    const ListedFiles* listed = nullptr);

}  // namespace zv
