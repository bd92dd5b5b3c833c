// libFuzzer target for the mesh reader and rewriter: any bytes as a NIF mesh, collected against
// a small rename table and then rewritten by it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "references/mesh_textures.h"
#include "resources/nif_textures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1 << 20)) return 0;
    zv::fuzz::SetUpOnce();
    // Renamed to longer and shorter names, and to itself.
    zv::fuzz::FillRenameTable({{"a.dds", "new\\longer_name.dds", zv::KIND_TEXTURES},
                               {"sub\\b.dds", "b.dds", zv::KIND_TEXTURES},
                               {"c.tga", "c.tga", zv::KIND_TEXTURES}});
    zv::fuzz::WriteInput("Meshes\\in.nif", data, size);
    zv::fuzz::RunInput([] {
        zv::CollectNifTextureRefs("Meshes\\in.nif", "in.nif");
        // As the rename does it: planned, counted, logged and written.
        std::vector<std::uint8_t> bytes;
        const zv::MeshTextures textures = zv::ReadMeshTextures("Meshes\\in.nif", bytes);
        zv::CountMeshTextures(textures);
        zv::LogMeshTextures("Meshes\\in.nif", textures,
                            [&] { zv::WriteMeshTextures("Meshes\\in.nif", bytes, textures.Changes()); });
        zv::CollectNifTextureRefs("Meshes\\in.nif", "in.nif");
    });
    return 0;
}
