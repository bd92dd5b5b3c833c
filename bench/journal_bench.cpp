// What the rename journal adds to a rename of the large generated mod: the rename as it runs
// (BM_RenameFiles), the same plan carried out without a journal, and the journal and its
// backups written alone.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "log/message_log.h"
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

// A fresh copy of the large mod as the current directory; false (and the benchmark skipped)
// when BM_RenameFiles has not written it yet.
bool CopyLargeMod(benchmark::State& state, const test::TempDir& dir) {
    if (!fs::exists(LargeModFolder() / "all.cfg")) {
        state.SkipWithError("run BM_RenameFiles first: it writes the large mod");
        return false;
    }
    fs::copy(LargeModFolder(), dir.path(), fs::copy_options::recursive);
    return true;
}

// The rename's own steps, with the log, the plan and every move and rewrite, but no journal.
void BM_RenameWithoutJournal(benchmark::State& state) {
    TablesLifetime tables;
    for (auto _ : state) {
        state.PauseTiming();
        {
            test::TempDir dir;
            if (!CopyLargeMod(state, dir)) return;
            state.ResumeTiming();
            OpenCurrentFile(LOG_FILE_NAME);
            LoadConfigFile("all.cfg");
            const RenameLists lists;
            const RenamePlan plan = PlanRename(lists);
            StepRecorder steps(nullptr);
            ExecuteRenamePlan(lists, plan, steps);
            CloseCurrentFile();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RenameWithoutJournal)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RenameJournal(benchmark::State& state) {
    TablesLifetime tables;
    test::TempDir dir;
    if (!CopyLargeMod(state, dir)) return;
    LoadConfigFile("all.cfg");
    const RenameLists lists;
    const RenamePlan plan = PlanRename(lists);
    const std::size_t moves = PlanMoves(plan).size();
    const std::size_t folders = PlannedFolders(plan).size();
    const std::size_t rewrites = RewritePaths(plan).size();
    for (auto _ : state) {
        JournalWriter journal;
        journal.Begin(plan);
        StepRecorder steps(&journal);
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
