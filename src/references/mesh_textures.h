#pragma once
// What the meshes name: the mesh texture names counted in the reference table, and the rename's
// rewrite of them (planned, logged with their counts, written).

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "resources/nif_textures.h"

namespace zv {

// Counts every texture a mesh names in the rename table and appends one reference row per
// occurrence, with refText (the mesh relative to Meshes) as the row's text.
void CollectNifTextureRefs(const std::string& meshPath, std::string_view refText);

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
