#pragma once
// Missing references: every name that a mesh or a plugin uses, resolved against the files of
// the mod and of the game's data folders and archives; the names that nothing holds.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "operations/operations.h"
#include "references/engine_names.h"
#include "resources/file_list.h"
#include "tables/resource_kind.h"

namespace zv {

// One name that a mesh or a plugin uses.
struct ResourceReference {
    ResourceKind kind;       // what it names: a resource folder's kind
    std::string name;        // as the file stores it
    ImageSize size;          // book art: the size its tag gives
    std::string file;        // the file that uses it: Meshes\f\chair.nif, Plugins\mod.esp
    std::string recordType;  // for a plugin: the record's type and id, and the subrecord
    std::string recordId;
    std::string field;

    bool FromPlugin() const { return !recordType.empty(); }
};

// Every name that the meshes (their texture names) and the plugins use, each file read once,
// in list order. A name that one mesh, or one plugin record, uses more than once counts once.
// Files of the mesh list that are not NIF files name nothing.
std::vector<ResourceReference> CollectResourceReferences(const FileList& meshes, const FileList& plugins);

// The files that names resolve to, by kind, through a hash of folded names.
class ResourceIndex : public ResourceLookup {
public:
    // Adds a file, named relative to its kind's folder (sub\a.dds).
    void Add(ResourceKind kind, std::string_view name);
    // Adds every file of a walked folder list.
    void AddList(ResourceKind kind, const FileList& list);
    // Whether a file of the kind has exactly that path (case ignored).
    bool Has(ResourceKind kind, std::string_view path) const override;
    // Whether a name resolves to a file as the game resolves it (references/engine_names.h).
    bool Contains(ResourceKind kind, std::string_view name, ImageSize size = {}) const;
    // The number of files added (a file added twice counts twice).
    std::size_t added() const { return added_; }

private:
    std::unordered_set<std::string> names_;  // KindNameKey of every file
    std::size_t added_ = 0;
};

// Adds the files of a data folder of the game: its resource folders (found in any case), walked
// whole. False when the folder cannot be read.
bool AddDataFolder(ResourceIndex& index, const std::string& folder);

// Adds the files of a BSA archive, read once: its names below the resource folders' prefixes.
// The reader's message when the archive cannot be read or is damaged, else empty.
std::string AddArchive(ResourceIndex& index, const std::string& archivePath);

// What a check came to: how many references were looked up, and those that nothing holds, sorted
// by kind (icons, textures, meshes), then name, then the file that uses it.
struct MissingReferences {
    std::uint32_t checked = 0;
    std::vector<ResourceReference> missing;
};

// The meshes' side of a check started ahead: the texture names of each mesh of the list looked
// up in the index on a few worker threads at once, while the calling thread does other work;
// the list and the index stay as they are while it lives. A mesh whose names the walk kept (see
// MeshNamesCache) is not read again; what reading a mesh meets is reported when the check takes
// that mesh up.
class MeshChecksAhead {
public:
    MeshChecksAhead(const FileList& meshes, const ResourceIndex& index);
    ~MeshChecksAhead();
    MeshChecksAhead(const MeshChecksAhead&) = delete;
    MeshChecksAhead& operator=(const MeshChecksAhead&) = delete;

    struct State;
    State& state() { return *state_; }

private:
    std::unique_ptr<State> state_;
};

// The plugins' side of a check started ahead: the names of each plugin looked up in the index on
// a few worker threads at once (a large plugin in parts), while the calling thread does other
// work. Only for plugins that the PluginNamesCache that lives keeps already, every one of the
// list (else nothing is started, and the check looks them up in its turn); the list, the index
// and the cache stay as they are while it lives.
class PluginChecksAhead {
public:
    PluginChecksAhead(const FileList& plugins, const ResourceIndex& index);
    ~PluginChecksAhead();
    PluginChecksAhead(const PluginChecksAhead&) = delete;
    PluginChecksAhead& operator=(const PluginChecksAhead&) = delete;

    struct State;
    State& state() { return *state_; }

private:
    std::unique_ptr<State> state_;
};

// Looks every reference of the meshes and plugins up in the index as CollectResourceReferences
// finds it; only the missing ones are kept. The meshes' and the plugins' sides are taken from
// ahead when they were started for the same lists.
MissingReferences FindMissingReferences(const FileList& meshes, const FileList& plugins, const ResourceIndex& index,
                                        MeshChecksAhead* ahead = nullptr, PluginChecksAhead* pluginsAhead = nullptr);

// The index of the mod's own files (the three lists, and BookArt and Sound where present) and of the game's data; false, after
// a message box naming the folder or archive that cannot be read, when one cannot be used.
bool IndexResources(const GameData& game, const FileList& icons, const FileList& textures, const FileList& meshes,
                    ResourceIndex& index);

// The mod checked against itself and the game's data: the folder lists walked, every mesh and
// plugin read once. False (after its message box) when the game's data cannot be used.
bool CheckMod(const GameData& game, MissingReferences& result);

// The word that names a kind in the report and the check: "ICON", "TEXTURE", "MESH".
const char* KindLabel(ResourceKind kind);

// One line of the check: "MISSING  TEXTURE  a.dds  <- Meshes\x.nif", for a plugin
// "MISSING  MESH     x.nif  <- Plugins\mod.esp  STAT id".
std::string MissingLine(const ResourceReference& reference);

// The check's last line: "%u references checked, %u missing".
std::string CheckSummary(const MissingReferences& result);

}  // namespace zv
