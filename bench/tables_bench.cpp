// The rename table and reference table at the sizes of a large mod.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "support/temp_dir.h"
#include "tables/cfg_table.h"
#include "tables/config_reader.h"
#include "tables/tables.h"
#include "tables/xref_table.h"

namespace zv {
namespace {

// A table of the size a large mod fills.
constexpr std::uint32_t ENTRIES = 50000;
// Two rows per entry on average.
constexpr std::uint32_t ROWS = 100000;

// Index 1000 gives set003\texture_001000.dds, since 1000 % 997 is 3. Index 997 falls back to
// set000, so names made in index order are not in sorted order.
std::string TextureName(std::uint32_t i) {
    char name[64];
    std::snprintf(name, sizeof name, "set%03u\\texture_%06u.dds", i % 997, i);
    return name;
}

// Resetting the count first lets a benchmark refill the table in each iteration instead of growing
// it. The entries are left unsorted; BM_FindCfgEntry sorts them before it looks anything up.
void FillTextures(std::uint32_t count) {
    Cfg.count = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string name = TextureName(i);
        AppendCfgEntry(KIND_TEXTURES, name, name);
    }
}

void BM_FindCfgEntry(benchmark::State& state) {
    TablesLifetime tables;
    FillTextures(ENTRIES);
    SortCfgTable();
    std::mt19937 random(1);
    std::vector<std::string> keys;
    for (int i = 0; i < 1024; ++i) {
        std::string key = TextureName(static_cast<std::uint32_t>(random() % ENTRIES));
        key.replace(key.size() - 3, 3, "tga");  // found by the stem
        keys.push_back(key);
    }
    std::size_t i = 0;
    // The mask wraps the index over the 1024 keys, so lookup 1024 takes key 0 again; it works only
    // while the number of keys is a power of two.
    for (auto _ : state) benchmark::DoNotOptimize(FindCfgEntry(KIND_TEXTURES, keys[i++ & 1023].c_str()));
}
BENCHMARK(BM_FindCfgEntry);

void BM_SortCfgTable(benchmark::State& state) {
    TablesLifetime tables;
    for (auto _ : state) {
        state.PauseTiming();
        FillTextures(ENTRIES);
        // The fixed seed gives every iteration the same disorder; without a refill and shuffle,
        // later iterations would sort a sorted table.
        std::shuffle(Cfg.entries.get(), Cfg.entries.get() + Cfg.count, std::mt19937(2));
        state.ResumeTiming();
        SortCfgTable();
    }
}
BENCHMARK(BM_SortCfgTable)->Unit(benchmark::kMillisecond);

void BM_SortXrefTable(benchmark::State& state) {
    TablesLifetime tables;
    FillTextures(ENTRIES);
    for (auto _ : state) {
        state.PauseTiming();
        Xref.count = 0;
        std::mt19937 random(3);
        // Rows alternate between plugins and meshes, and their names come from only 5000 choices,
        // so about 20 rows share each name and the sort meets many equal names.
        for (std::uint32_t i = 0; i < ROWS; ++i)
            AppendXrefRow(static_cast<std::uint32_t>(random() % ENTRIES), i % 2 ? KIND_MESHES : KIND_PLUGINS,
                          TextureName(static_cast<std::uint32_t>(random() % 5000)));
        state.ResumeTiming();
        SortXrefTable();
    }
}
BENCHMARK(BM_SortXrefTable)->Unit(benchmark::kMillisecond);

void BM_LoadConfigFile(benchmark::State& state) {
    TablesLifetime tables;
    test::TempDir dir;
    std::string text = "[Textures]\r\n";
    for (std::uint32_t i = 0; i < ENTRIES; ++i) text += TextureName(i) + "  new\\" + TextureName(i) + "\r\n";
    dir.WriteFile("big.cfg", text);
    for (auto _ : state) benchmark::DoNotOptimize(LoadConfigFile("big.cfg"));
}
BENCHMARK(BM_LoadConfigFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zv
