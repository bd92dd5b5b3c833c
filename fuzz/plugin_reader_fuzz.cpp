// libFuzzer target for the plugin reader and updater: any bytes as an ESP/ESM plugin, collected
// against a small rename table and then updated by it.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz_support.h"
#include "plugins/plugin_refs.h"
#include "tables/cfg_table.h"
#include "tables/xref_table.h"

namespace {

// One entry of each kind that a plugin names, renamed.
void FillTable() {
    struct Row {
        const char* from;
        const char* to;
        zv::ResourceKind kind;
    };
    const Row rows[] = {{"a.nif", "sub\\a.nif", zv::KIND_MESHES},
                        {"i.dds", "icons_i.dds", zv::KIND_ICONS},
                        {"t.dds", "x.dds", zv::KIND_TEXTURES}};
    zv::Cfg.count = 0;
    for (const Row& row : rows) {
        zv::CfgEntry& e = zv::Cfg.entries[zv::Cfg.count++];
        std::snprintf(e.originalName, sizeof e.originalName, "%s", row.from);
        std::snprintf(e.newName, sizeof e.newName, "%s", row.to);
        e.stemLength = zv::StemLength(e.originalName);
        e.renamedCount = 1;
        e.refCount = 0;
        e.kind = row.kind;
    }
    zv::SortCfgTable();
    zv::Xref.count = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1 << 20)) return 0;
    zv::fuzz::SetUpOnce();
    FillTable();
    zv::fuzz::WriteInput("Plugins\\in.esp", data, size);
    zv::fuzz::RunInput([] {
        zv::CollectPluginReferences("Plugins\\", "in.esp");
        zv::UpdatePluginReferences("Plugins\\", "in.esp");
        zv::CollectPluginReferences("Plugins\\", "in.esp");
    });
    return 0;
}
