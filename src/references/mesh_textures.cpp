/*
 * Finds which texture names stored in a mesh the rename table Cfg changes, then counts, logs and
 * writes those changes. ReadMeshTextures resolves each texture block to a table entry, and
 * Changes() reduces the result to the old and new names that the writer takes. Cfg.count stands
 * for "no entry" throughout, so an index is compared with it before it is used on Cfg.entries. The
 * plan holds indexes into that table, so the table must stay as it was between planning, counting
 * and logging.
 */
#include "references/mesh_textures.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "log/message_log.h"
#include "references/resolved_entries.h"
#include "tables/cfg_table.h"
#include "tables/xref_table.h"

namespace zv {
namespace {

static_assert(MAX_NIF_TEXTURE_NAME == CFG_NAME_SIZE - 1, "a mesh's texture name fits the rename table");

// The entry that renames the file a stored texture name resolves to, or Cfg.count: an entry
// that keeps the name as it is renames nothing. `route` is the way the name took to its file.
std::uint32_t RenamingEntry(const std::string& lookupName, NameRoute& route) {
    const std::uint32_t index = FindResolvedCfgEntry(KIND_TEXTURES, lookupName, {}, &route);
    return index < Cfg.count && IsIdentityEntry(Cfg.entries[index]) ? Cfg.count : index;
}

// The name a found texture gets in the mesh: with the prefix when it lies in a subfolder.
std::string NewStoredName(const CfgEntry& entry) {
    // The length is bounded by the field, so a name that fills it without a terminator is not read
    // past its end.
    const std::string_view newName(entry.newName, strnlen(entry.newName, CFG_NAME_SIZE));
    if (newName.find('\\') == std::string_view::npos) return std::string(newName);
    return std::string(NIF_TEXTURES_PREFIX) + std::string(newName);
}

}  // namespace

void CollectNifTextureRefs(const std::string& meshPath, std::string_view refText) {
    std::vector<std::string> read;
    for (const std::string& name : MeshTextureNames(meshPath, read)) {
        // Unlike RenamingEntry, this also accepts entries that keep their name: a reference counts
        // whether or not the file is renamed.
        const std::uint32_t index = FindResolvedCfgEntry(KIND_TEXTURES, name);
        if (index >= Cfg.count) continue;
        AddReferenceRow(index, KIND_MESHES, refText, XrefSourceView{meshPath, {}, {}, {}});
    }
}

bool MeshTextures::Rewritten() const {
    return std::any_of(blocks.begin(), blocks.end(), [](const MeshTexture& block) { return block.entry < Cfg.count; });
}

std::vector<MeshNameChange> MeshTextures::Changes() const {
    std::vector<MeshNameChange> changes;
    for (const MeshTexture& block : blocks)
        if (block.entry < Cfg.count) changes.push_back({block.name, block.newName});
    return changes;
}

MeshTextures ReadMeshTextures(const std::string& meshPath, std::vector<std::uint8_t>& data) {
    data = LoadMesh(meshPath);
    MeshTextures textures;
    // Data that is not a NIF gives isNif false and no blocks, which the log takes as nothing to
    // report; `data` still holds the bytes read.
    if (!HasNifSignature(data)) return textures;
    textures.isNif = true;
    for (NifTextureBlock& block : ScanTextureBlocks(data)) {
        NameRoute route = NameRoute::AsWritten;
        const std::uint32_t entry = RenamingEntry(block.lookupName, route);
        const bool renamed = entry < Cfg.count;
        // The lookup above must come first, since the block's name is moved away here.
        textures.blocks.push_back({std::move(block.lookupName), entry,
                                   renamed ? NewStoredName(Cfg.entries[entry]) : std::string(),
                                   renamed && IsShortenedRoute(route)});
    }
    return textures;
}

void WriteMeshTextures(const std::string& meshPath, std::span<const std::uint8_t> data,
                       std::span<const MeshNameChange> names) {
    if (names.empty() || !HasNifSignature(data)) return;
    MeshRewriter rewriter(meshPath, data);
    std::size_t next = 0;  // the first planned name not met yet
    for (const NifTextureBlock& block : ScanTextureBlocks(data)) {
        // One forward pass suffices as both lists are in file order. With blocks a, b, c and a
        // plan for a and c, b matches nothing and `next` waits at c. A planned name that never
        // turns up would hold back all those after it.
        if (next < names.size() && block.lookupName == names[next].oldName) rewriter.Replace(block, names[next++].newName);
    }
    rewriter.Finish();
}

void RewriteMeshTextures(const std::string& meshPath, std::span<const MeshNameChange> names) {
    WriteMeshTextures(meshPath, LoadMesh(meshPath), names);
}

void CountMeshTextures(const MeshTextures& textures) {
    // Two blocks that name the same texture add two.
    for (const MeshTexture& block : textures.blocks)
        if (block.entry < Cfg.count) ++Cfg.entries[block.entry].refCount;
}

void LogMeshTextures(const std::string& meshPath, const MeshTextures& textures, const std::function<void()>& write) {
    if (!textures.isNif) return;
    PrintMessage("NIF File: %s\n", meshPath.c_str());
    for (const MeshTexture& block : textures.blocks) {
        const char* name = block.name.c_str();
        if (block.entry >= Cfg.count) {
            PrintMessage("SKIPPED  %s\n", name);
            continue;
        }
        PrintMessage("RENAMED  %-32s -> %s\n", name, block.newName.c_str());
        if (block.shortened) PrintMessage(SHORT_FORM_LINE, name, block.newName.c_str());
        if (Cfg.entries[block.entry].renamedCount == 0)
            PrintMessage("WARNING! Potential bug - \"%s\" was not renamed in previous step!\n", name);
    }
    // Runs even when every block was skipped, so `write` itself must cope with a mesh that has no
    // changes.
    write();
    PrintMessage("\n");
}

}  // namespace zv
