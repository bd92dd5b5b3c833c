// libFuzzer target for the mesh reader and rewriter: any bytes as a NIF mesh, collected against
// a small rename table and then rewritten by it.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz_support.h"
#include "resources/nif_textures.h"
#include "tables/cfg_table.h"
#include "tables/xref_table.h"

namespace {

// A few texture entries, renamed to longer and shorter names.
void FillTable() {
    const char* names[][2] = {{"a.dds", "new\\longer_name.dds"}, {"sub\\b.dds", "b.dds"}, {"c.tga", "c.tga"}};
    zv::Cfg.count = 0;
    for (const auto& pair : names) {
        zv::CfgEntry& e = zv::Cfg.entries[zv::Cfg.count++];
        std::snprintf(e.originalName, sizeof e.originalName, "%s", pair[0]);
        std::snprintf(e.newName, sizeof e.newName, "%s", pair[1]);
        e.stemLength = zv::StemLength(e.originalName);
        e.renamedCount = 1;
        e.refCount = 0;
        e.kind = zv::KIND_TEXTURES;
    }
    zv::SortCfgTable();
    zv::Xref.count = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1 << 20)) return 0;
    zv::fuzz::SetUpOnce();
    FillTable();
    zv::fuzz::WriteInput("Meshes\\in.nif", data, size);
    zv::fuzz::RunInput([] {
        zv::CollectNifTextureRefs("Meshes\\in.nif", "in.nif");
        zv::RenameNifTextures("Meshes\\in.nif");
        zv::CollectNifTextureRefs("Meshes\\in.nif", "in.nif");
    });
    return 0;
}
