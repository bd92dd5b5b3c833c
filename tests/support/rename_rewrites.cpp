/*
 * Takes one plugin or one mesh through planning or reading, counting and logging; the write is
 * handed to the logging call as a callback, so it runs only if that call invokes it.
 */
#include "support/rename_rewrites.h"

#include <cstdint>
#include <vector>

#include "references/mesh_textures.h"
#include "references/plugin_refs.h"

namespace zv::test {

void UpdatePlugin(const std::string& folderPrefix, const std::string& fileName) {
    const PluginUpdatePlan plan = PlanPluginUpdate(folderPrefix, fileName);
    CountPluginChanges(plan.changes);
    LogPluginUpdate(fileName, plan.changes, [&plan] { WritePluginUpdate(plan); });
}

void RenameMesh(const std::string& meshPath) {
    // Filled by the read and used again by the write.
    std::vector<std::uint8_t> data;
    const MeshTextures textures = ReadMeshTextures(meshPath, data);
    CountMeshTextures(textures);
    LogMeshTextures(meshPath, textures, [&] { WriteMeshTextures(meshPath, data, textures.Changes()); });
}

}  // namespace zv::test
