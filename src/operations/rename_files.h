#pragma once
// Carrying out a rename plan: every rewritten mesh and plugin written to its temporary file
// first and flushed to the disk at once with the journal, then the three rename steps, the mesh
// rewrite and the plugin update in their fixed order, each step recorded in the journal before
// it is done and after.

#include "operations/rename_journal.h"
#include "operations/rename_plan.h"

namespace zv {

// Numbers the steps of a plan as the journal does and records each around its work.
class StepRecorder {
public:
    // With no journal the steps are numbered only (for measuring what the journal adds).
    explicit StepRecorder(JournalWriter* journal) : journal_(journal) {}

    // Runs one step between its two journal records; the next step of its kind gets the next
    // number.
    template <typename Work>
    void Step(StepKind kind, Work work) {
        std::uint32_t& next = next_[static_cast<int>(kind)];
        if (journal_ != nullptr) journal_->BeginStep(kind, next);
        work();
        if (journal_ != nullptr) journal_->EndStep(kind, next);
        ++next;
    }

    // Waits until the journal's backups are made; a backup that cannot be made ends the run
    // as a refusal (OperationRefused). Nothing to wait for without a journal.
    void BackupsMade() {
        if (journal_ != nullptr) journal_->BackupsMade();
    }

    // One rewrite's temporary file is written: the journal takes the hash of what it got. On the
    // thread that wrote it; rewrites of their own may be written on several threads at once.
    void Written(std::uint32_t index) {
        if (journal_ != nullptr) journal_->Written(index);
    }

    // Every temporary file written: the journal records their hashes, and all of it reaches the
    // disk in one flush. Ends the run when it cannot.
    void Ready(platform::DeferredReplaces& replaces);

private:
    JournalWriter* journal_;
    std::uint32_t next_[3] = {0, 0, 0};
};

// Carries out one step's moves, logging each: creates the folders the move needs, moves the file
// (never over an existing one) and counts the rename on its entry.
void RenameFolderFiles(const MoveStep& step, StepRecorder& steps);

// Carries out a whole plan over the lists it was made from, logging every step.
void ExecuteRenamePlan(const RenameLists& lists, const RenamePlan& plan, StepRecorder& steps);

// Lists the plan in the Execution log: every move, new folder, mesh and plugin name that
// changes, then the counts.
void PrintRenamePlan(const RenamePlan& plan);

}  // namespace zv
