// The commands on a large generated mod: thousands of textures, meshes that name them, and a
// plugin that names the meshes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "operations/operations.h"
#include "support/nif_builder.h"
#include "support/plugin_builder.h"
#include "support/temp_dir.h"
#include "tables/tables.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// With three textures named by each mesh, 2000 meshes cover the 6000 textures exactly once: mesh 0
// names textures 0 to 2, mesh 1999 names 5997 to 5999. Changing one count alone leaves textures
// unused or named twice.
constexpr int TEXTURES = 6000;
constexpr int MESHES = 2000;

// Spreads the files over 40 folders by the remainder of i: ("tex", 41, "dds") gives
// set01\tex_00041.dds. The separator is a backslash, as the configuration, meshes and plugin hold
// it; Below turns it into a slash for the disk.
std::string Name(const char* stem, int i, const char* extension) {
    char name[64];
    std::snprintf(name, sizeof name, "set%02d\\%s_%05d.%s", i % 40, stem, i, extension);
    return name;
}

// The file system path of a system path below a folder.
fs::path Below(const fs::path& root, const char* folder, std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return root / folder / name;
}

// Writes the mod once per process into a folder that the benchmarks copy from.
const fs::path& LargeMod() {
    // The static initializer runs at the first call only, so whichever benchmark asks first pays
    // for the writing. It clears what an earlier process left, and nothing here removes the folder
    // afterwards: the journal benchmarks copy it and take all.cfg, written last, as the sign that
    // it is there.
    static const fs::path root = [] {
        const fs::path dir = fs::temp_directory_path() / "zv-bench-mod";
        fs::remove_all(dir);
        for (const char* folder : {"Icons", "Plugins"}) fs::create_directories(dir / folder);
        std::vector<test::TestRecord> records;
        for (int i = 0; i < TEXTURES; ++i) {
            const fs::path p = Below(dir, "Textures", Name("tex", i, "dds"));
            fs::create_directories(p.parent_path());
            std::FILE* f = std::fopen(p.c_str(), "wb");
            std::fputs("DDS ", f);
            std::fclose(f);
        }
        for (int i = 0; i < MESHES; ++i) {
            std::vector<test::NifTexture> textures;
            // Mesh 1 names textures 3, 4 and 5. The names end in tga while the files on disk end
            // in dds, so a command has to match them by stem.
            for (int k = 0; k < 3; ++k) textures.push_back({Name("tex", (i * 3 + k) % TEXTURES, "tga"), true, ""});
            const auto bytes = test::BuildNif(textures);
            const fs::path p = Below(dir, "Meshes", Name("mesh", i, "nif"));
            fs::create_directories(p.parent_path());
            std::FILE* f = std::fopen(p.c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
            records.push_back({"STAT", {{"NAME", test::Zstring("stat" + std::to_string(i))},
                                        {"MODL", test::Zstring(Name("mesh", i, "nif"))}}});
        }
        const auto plugin = test::BuildPlugin(records);
        std::FILE* f = std::fopen((dir / "Plugins" / "big.esp").c_str(), "wb");
        std::fwrite(plugin.data(), 1, plugin.size(), f);
        std::fclose(f);
        // Every texture moves into a folder of its own kind.
        std::string cfg = "[Textures]\r\n";
        // For i = 41 the line is "set01\tex_00041.dds moved\set01\tex_00041.dds".
        for (int i = 0; i < TEXTURES; ++i)
            cfg += Name("tex", i, "dds") + " moved\\" + Name("tex", i, "dds") + "\r\n";
        std::FILE* c = std::fopen((dir / "all.cfg").c_str(), "wb");
        std::fwrite(cfg.data(), 1, cfg.size(), c);
        std::fclose(c);
        return dir;
    }();
    return root;
}

// A fresh copy of the large mod, made the current directory.
class ModCopy {
public:
    ModCopy() { fs::copy(LargeMod(), dir_.path(), fs::copy_options::recursive); }

private:
    test::TempDir dir_;
};

// The tables and the copy are made before the loop, so the measured time holds only the command;
// the iterations share one copy and write to the same output name.
void BM_GenerateConfigTemplate(benchmark::State& state) {
    TablesLifetime tables;
    ModCopy mod;
    for (auto _ : state) GenerateConfigTemplate("template.cfg");
}
BENCHMARK(BM_GenerateConfigTemplate)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CreateUsageReport(benchmark::State& state) {
    TablesLifetime tables;
    ModCopy mod;
    for (auto _ : state) CreateUsageReport("report.txt");
}
BENCHMARK(BM_CreateUsageReport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CreateUsageReportJson(benchmark::State& state) {
    TablesLifetime tables;
    ModCopy mod;
    for (auto _ : state) CreateUsageReportJson("report.json", {});
}
BENCHMARK(BM_CreateUsageReportJson)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CheckMissingReferences(benchmark::State& state) {
    TablesLifetime tables;
    ModCopy mod;
    for (auto _ : state) CheckMissingReferences({}, false);
}
BENCHMARK(BM_CheckMissingReferences)->Unit(benchmark::kMillisecond)->Iterations(3);

// A rename changes the mod it works on, so each iteration needs a copy of its own. Timing pauses
// again before the inner block closes, which keeps the removal of the copy out of the result, and
// resumes after it because the next iteration starts by pausing a running timer.
void BM_RenameFiles(benchmark::State& state) {
    TablesLifetime tables;
    for (auto _ : state) {
        state.PauseTiming();
        {
            ModCopy mod;
            state.ResumeTiming();
            RenameFiles("all.cfg");
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RenameFiles)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace zv
