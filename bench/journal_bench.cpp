// What the rename journal adds to a rename: the journal and its backups written alone, for the
// plan of the large generated mod, against the whole rename of the same mod (BM_RenameFiles).
// The share is the first divided by the second.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "operations/rename_files.h"
#include "operations/rename_journal.h"
#include "operations/rename_plan.h"
#include "support/temp_dir.h"
#include "tables/config_reader.h"
#include "tables/tables.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// The folder the operations benchmarks write their large mod to.
fs::path LargeModFolder() { return fs::temp_directory_path() / "zv-bench-mod"; }

void BM_RenameJournal(benchmark::State& state) {
    TablesLifetime tables;
    if (!fs::exists(LargeModFolder() / "all.cfg")) {
        state.SkipWithError("run BM_RenameFiles first: it writes the large mod");
        return;
    }
    test::TempDir dir;
    fs::copy(LargeModFolder(), dir.path(), fs::copy_options::recursive);
    LoadConfigFile("all.cfg");
    const RenameLists lists;
    const RenamePlan plan = PlanRename(lists);
    const std::size_t moves = PlanMoves(plan).size();
    const std::size_t folders = PlannedFolders(plan).size();
    const std::size_t rewrites = RewritePaths(plan).size();
    for (auto _ : state) {
        JournalWriter journal;
        journal.Begin(plan);
        StepRecorder steps(journal);
        for (std::size_t i = 0; i < folders; ++i) steps.Step(StepKind::Folder, [] {});
        for (std::size_t i = 0; i < moves; ++i) steps.Step(StepKind::Move, [] {});
        for (std::size_t i = 0; i < rewrites; ++i) steps.Step(StepKind::Rewrite, [] {});
        journal.Finish();
        state.PauseTiming();
        RemoveRenameJournal();
        state.ResumeTiming();
    }
    state.counters["moves"] = static_cast<double>(moves);
    state.counters["rewrites"] = static_cast<double>(rewrites);
}
BENCHMARK(BM_RenameJournal)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace zv
