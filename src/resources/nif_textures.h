#pragma once
// Texture names inside NIF meshes: the mesh list, the reference collector and the rewriter.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "resources/file_list.h"

namespace zv {

// The first bytes of every NIF file (no terminator is stored or compared).
inline constexpr std::string_view NIF_SIGNATURE = "NetImmerse File Format";

struct MeshesAhead;

// The texture names of one mesh, block by block in file order: as the scans look them up and as
// the file stores them.
struct MeshTextureNameLists {
    std::vector<std::string> lookup;
    std::vector<std::string> stored;
};

// While one lives, each mesh is read once: the walk that lists a mesh (or the first scan of it)
// keeps its texture names for the scans that follow (and, from the walk, as the mesh stores them
// for the check of missing references, when asked to), and a later walk takes a file that began with the
// signature as a mesh without reading it again; for a command that changes no mesh meanwhile
// (it may remove some).
class MeshNamesCache {
public:
    // With keepStoredNames, the walk's names as the meshes store them are kept too, for the check
    // of missing references to take.
    explicit MeshNamesCache(bool keepStoredNames = false);
    ~MeshNamesCache();
    MeshNamesCache(const MeshNamesCache&) = delete;
    MeshNamesCache& operator=(const MeshNamesCache&) = delete;

    // Starts reading files on worker threads at once, as a walk reads them, for the walk to
    // come; the calling thread goes on meanwhile. What reading one of them meets is reported
    // when the walk takes it up, as if it were read there; a file no walk takes up is never
    // reported.
    void ReadAhead(std::vector<std::string> paths);

private:
    std::unique_ptr<std::unordered_map<std::string, std::vector<std::string>>> names_;
    std::unordered_map<std::string, std::vector<std::string>>* previous_;
    std::unique_ptr<std::unordered_map<std::string, std::vector<std::string>>> stored_;  // the names as stored, if kept
    std::unordered_map<std::string, std::vector<std::string>>* previousStored_;
    std::unique_ptr<std::unordered_set<std::string>> signed_;  // the files seen to begin with the signature
    std::unordered_set<std::string>* previousSigned_;
    std::unique_ptr<MeshesAhead> ahead_;
    MeshesAhead* previousAhead_;
};

// Whether a file begins with the NIF signature. Throws FormatError when it cannot be read.
bool IsNifFile(const std::string& path);

// A folder list that holds NIF files only.
class NifFileList : public FileList {
public:
    // Walks the folder at once, storing only the files that begin with the signature.
    NifFileList(std::string_view folder, bool recursive);
    // The signature test.
    bool Accept(const std::string& path) const override;

protected:
    // The walk reads the files (and keeps their texture names while a MeshNamesCache lives)
    // on several threads.
    bool PrepareExamine(const std::vector<std::string>& paths) override;
    void Examine(std::size_t index) override;
    bool AcceptExamined(std::size_t index) override;

private:
    // The outcome of one file's signature test, read on a worker.
    struct Look {
        bool known = false;      // seen to begin with the signature already: not read again
        std::optional<std::size_t> ahead;  // read ahead by the cache, under this index
        bool readNames = false;  // whether the texture names are to be read too
        bool isNif = false;
        std::optional<MeshTextureNameLists> names;  // none when not asked for or unreadable
    };
    const std::vector<std::string>* paths_ = nullptr;
    std::vector<Look> looks_;
};

// Counts every texture a mesh names in the rename table and appends one reference row per
// occurrence, with refText (the mesh relative to Meshes) as the row's text.
void CollectNifTextureRefs(const std::string& meshPath, std::string_view refText);

// The texture names of a mesh as its blocks store them ("Textures\" prefix kept), in file
// order, for every block that the collector looks at; none for a file that is not a NIF file.
// Throws FormatError when the mesh cannot be read.
std::vector<std::string> ReadNifTextureNames(const std::string& meshPath);

// What ReadNifTextureNames gives for each mesh that a walk read whole while the MeshNamesCache
// that lives was there, by path, taken out of the cache (a second call gives none of them). On
// the thread that walks and scans.
std::unordered_map<std::string, std::vector<std::string>> TakeKeptStoredTextureNames();

// One texture name of a mesh that the rewriter changes: as stored (without a leading
// "Textures\\") and as it will be stored.
struct MeshNameChange {
    std::string oldName;
    std::string newName;
};

// The names RenameNifTextures would rewrite in a mesh, in file order; empty when it would leave
// the mesh as it is. Throws FormatError when the mesh cannot be read.
std::vector<MeshNameChange> PlanNifTextures(const std::string& meshPath);

// One texture block of a mesh as the rename sees it: its name without the "Textures\" prefix
// and the rename table entry that renames it, Cfg.count for none.
struct MeshTexture {
    std::string name;
    std::uint32_t entry;
};

// What the rename does to one mesh, read once: whether it is a NIF file and its texture
// blocks in file order.
struct MeshTextures {
    bool isNif = false;
    std::vector<MeshTexture> blocks;

    // Whether the rename changes at least one name, so that the mesh is written.
    bool Rewritten() const;
    // The names that change, in file order.
    std::vector<MeshNameChange> Changes() const;
};

// Reads a mesh whole into data and finds what the rename does to it. Throws FormatError when the mesh
// cannot be read.
MeshTextures ReadMeshTextures(const std::string& meshPath, std::vector<std::uint8_t>& data);

// Writes a mesh's bytes with the new names of the texture blocks the rename table renames,
// crash-safely over the mesh (nothing when none is renamed). Throws FormatError when it cannot.
void WriteMeshTextures(const std::string& meshPath, std::span<const std::uint8_t> data);

// Reads a mesh and writes it with its new texture names, as WriteMeshTextures does.
void RewriteMeshTextures(const std::string& meshPath);

// The rewriter's log block of a mesh: its name, every texture block renamed or skipped, each
// renamed one counted on its entry. `write` runs after the last name, before the block's end.
void LogMeshTextures(const std::string& meshPath, const MeshTextures& textures, const std::function<void()>& write);

// Rewrites the texture names of a mesh that the rename table renames; the mesh is replaced
// whole when at least one such name is found. An entry that keeps its name is as if it were
// not in the table.
void RenameNifTextures(const std::string& meshPath);

}  // namespace zv
