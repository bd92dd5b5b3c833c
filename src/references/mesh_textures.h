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

// One texture block of a mesh as the rename sees it: its name without the "Textures\" prefix,
// the rename table entry that renames it (Cfg.count for none) and the name it is then stored as.
struct MeshTexture {
    std::string name;
    std::uint32_t entry;
    std::string newName;  // empty when the entry is none
    bool shortened = false;  // the game found the name through folders it skips: the new name is short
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

// Reads a mesh whole into data and finds what the rename does to it. Throws FormatError when the
// mesh cannot be read.
MeshTextures ReadMeshTextures(const std::string& meshPath, std::vector<std::uint8_t>& data);

// Writes a mesh's bytes with the planned names (its Changes(), in file order): each texture block
// whose name is the next planned old name takes its new name, crash-safely over the mesh (nothing
// when no name is planned). Throws FormatError when it cannot.
void WriteMeshTextures(const std::string& meshPath, std::span<const std::uint8_t> data,
                       std::span<const MeshNameChange> names);

// Reads a mesh and writes it with the planned names, as WriteMeshTextures does.
void RewriteMeshTextures(const std::string& meshPath, std::span<const MeshNameChange> names);

// Counts each renamed texture block of a mesh on its rename table entry.
void CountMeshTextures(const MeshTextures& textures);

// The rewriter's log block of a mesh: its name and every texture block renamed or skipped.
// `write` runs after the last name, before the block's end.
void LogMeshTextures(const std::string& meshPath, const MeshTextures& textures, const std::function<void()>& write);

}  // namespace zv
