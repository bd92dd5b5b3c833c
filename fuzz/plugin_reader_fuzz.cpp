// libFuzzer target for the plugin reader and updater: any bytes as an ESP/ESM plugin, collected
// against a small rename table and then updated by it.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "references/plugin_refs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1 << 20)) return 0;
    zv::fuzz::SetUpOnce();
    // One entry of each kind that a plugin names.
    zv::fuzz::FillRenameTable({{"a.nif", "sub\\a.nif", zv::KIND_MESHES},
                               {"i.dds", "icons_i.dds", zv::KIND_ICONS},
                               {"t.dds", "x.dds", zv::KIND_TEXTURES}});
    zv::fuzz::WriteInput("Plugins\\in.esp", data, size);
    zv::fuzz::RunInput([] {
        zv::CollectPluginReferences("Plugins\\", "in.esp");
        // As the rename does it: planned, counted, logged and written.
        const zv::PluginUpdatePlan plan = zv::PlanPluginUpdate("Plugins\\", "in.esp");
        zv::CountPluginChanges(plan.changes);
        zv::LogPluginUpdate("in.esp", plan.changes, [&plan] { zv::WritePluginUpdate(plan); });
        zv::CollectPluginReferences("Plugins\\", "in.esp");
    });
    return 0;
}
