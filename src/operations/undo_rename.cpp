#include "operations/undo_rename.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <vector>

#include "log/message_log.h"
#include "log/ui.h"
#include "operations/format_faults.h"
#include "operations/keep_list.h"
#include "operations/operations.h"
#include "operations/path_text.h"
#include "work/scheduler.h"
#include "platform/folder_index.h"
#include "platform/fs.h"
#include "platform/names.h"
#include "platform/path_within.h"
#include "platform/plain_folder.h"
#include "operations/state_folder.h"
#include "operations/trash.h"

namespace zv {
namespace {

// The content hashes that a file may have after the rename, as far as the journal knows.
struct Expected {
    ContentHash before;
    std::optional<ContentHash> after;  // the rewrite's new content, when it was complete

    // Without a complete rewrite on record, only the old content is accepted.
    bool Explains(const ContentHash& hash) const { return hash == before || (after && hash == *after); }
};

// What the journal takes back, for the messages: "rename" or "delete".
const char* subject = "rename";

void RequireExplained(const std::string& path, const Expected& expected, const ContentHash& hash) {
    if (!expected.Explains(hash)) FatalError("Cannot take the %s back: %s has been changed since", subject, path.c_str());
}

// Refuses a journal that names a path whose folders lead outside the mod folder through a link,
// though its spelling stays below a resource folder: each folder is asked once.
void RequireInsideMod(const RenameJournal& journal) {
    std::unordered_map<std::string, bool> inside;  // by folded folder
    const auto require = [&](const std::string& path) {
        const auto [known, isNew] = inside.try_emplace(FoldedName(platform::ParentOf(path)), true);
        if (isNew) known->second = platform::PathStaysWithin(path, ".");
        if (!known->second) FatalError("Cannot take the %s back: %s leads outside the mod folder", subject, path.c_str());
    };
    for (const std::string& folder : journal.folders) require(folder);
    for (const JournalMove& move : journal.moves) {
        require(move.from);
        require(move.to);
    }
    for (const JournalRewrite& rewrite : journal.rewrites) require(rewrite.path);
    for (const JournalDelete& deleted : journal.deletes) {
        require(deleted.path);
        // Its place in the trash too: a link there could take a file in from anywhere.
        require(TrashPath(*journal.trash, deleted.path));
    }
    for (const std::string& folder : journal.emptied) require(folder);
}

// Ends the run when a folder of the mod folder that the journal's paths go through is a link:
// taking a change back there would change files outside the mod.
void RequireOwnFolders(const RenameJournal& journal) {
    std::unordered_map<std::string, bool> looked;  // by folded folder
    const auto require = [&](const std::string& path) {
        const std::size_t cut = path.find_first_of("\\/");
        if (cut == std::string::npos || cut == 0) return;
        const std::string folder = path.substr(0, cut);
        if (!looked.try_emplace(FoldedName(folder), true).second) return;
        if (const auto problem = LinkedFolderProblem(folder)) FatalError("%s", problem->c_str());
    };
    for (const JournalMove& move : journal.moves) {
        require(move.from);
        require(move.to);
    }
    for (const JournalRewrite& rewrite : journal.rewrites) require(rewrite.path);
    for (const JournalDelete& deleted : journal.deletes) require(deleted.path);
    for (const std::string& folder : journal.folders) require(folder);
    for (const std::string& folder : journal.emptied) require(folder);
}

// Where a moved file is now: at its new place when the move happened, else at its old one; or
// why neither place explains it.
struct Located {
    std::string now;
    std::string native;  // now's native path
    std::string problem;
};

Located LocateMoved(const JournalMove& move) {
    if (IsCaseChange(move.from, move.to)) {
        // Under either spelling, or after a crash between the two steps of the change under the
        // temporary name between them: a look-up by name would find either spelling.
        const std::string temporary = CaseChangeTemporary(move.from);
        std::vector<std::string> found;
        for (const std::string* place : {&move.from, &move.to, &temporary})
            if (ExistsAsSpelled(*place)) found.push_back(*place);
        if (found.size() > 1) return {std::string(), std::string(), "both " + found[0] + " and " + found[1] + " exist"};
        if (found.empty()) return {std::string(), std::string(), move.from + " is missing"};
        return {found[0], platform::NativePath(found[0]), std::string()};
    }
    std::optional<std::string> atFrom = platform::ExistingNativePath(move.from);
    std::optional<std::string> atTo = platform::ExistingNativePath(move.to);
    if (atFrom && atTo) return {std::string(), std::string(), "both " + move.from + " and " + move.to + " exist"};
    if (!atFrom && !atTo) return {std::string(), std::string(), move.from + " is missing"};
    return atTo ? Located{move.to, std::move(*atTo), std::string()} : Located{move.from, std::move(*atFrom), std::string()};
}

// The move back of a moved file that is now at `now`, when it is not at its old place.
void AddMoveBack(UndoPlan& plan, const JournalMove& move, const std::string& now) {
    if (now == move.from) return;
    if (now == move.to && IsCaseChange(move.from, move.to)) plan.moves.push_back({move.to, move.from, move.from});
    else plan.moves.push_back({now, move.from, std::string()});
}

// What the keep file is to be given back, when the rename has appended its lines; ends the run
// when it holds anything else.
std::optional<UndoKeepFile> KeepFileToRestore(const RenameJournal& journal) {
    if (!journal.keepFile) return std::nullopt;
    const std::optional<std::vector<std::uint8_t>> current = ReadKeepFile();
    const std::optional<ContentHash> hash = current ? std::optional<ContentHash>(HashBytes(*current)) : std::nullopt;
    if (hash == journal.keepFile->before) return std::nullopt;  // the lines were never appended
    if (current && *hash == journal.keepFile->after) {
        for (std::vector<std::uint8_t>& before : KeepFileBefore(*current, journal.keepLines)) {
            if (!journal.keepFile->before && before.empty()) return UndoKeepFile{true, {}};
            if (journal.keepFile->before && HashBytes(before) == *journal.keepFile->before)
                return UndoKeepFile{false, std::move(before)};
        }
    }
    FatalError("Cannot take the %s back: %s has been changed since", subject, KEEP_FILE_NAME);
}

// The leftover temporary files of the renaming process beside the rewritten files, in journal
// order. Each folder is listed once; only its dot files can be temporaries.
std::vector<std::string> FindTemporaries(const std::vector<JournalRewrite>& rewrites, std::uint64_t processId) {
    std::unordered_map<std::string, std::vector<std::string>> dotFiles;  // by folded folder
    std::vector<std::string> found;
    for (const JournalRewrite& rewrite : rewrites) {
        const std::size_t slash = rewrite.path.rfind('\\');
        const std::string folder = slash == std::string::npos ? std::string(".") : rewrite.path.substr(0, slash);
        // The second value is true only for a folder not met before. A folder that cannot be
        // listed keeps its empty list, so it yields no temporaries and is not tried again.
        const auto [listed, first] = dotFiles.try_emplace(FoldedName(folder));
        if (first) {
            if (const auto entries = platform::ListDirectory(folder))
                for (const platform::DirEntry& entry : *entries)
                    if (!entry.isDirectory && entry.name.starts_with('.')) listed->second.push_back(entry.name);
        }
        const std::string name = FileNameOf(rewrite.path);
        for (const std::string& entry : listed->second)
            if (platform::IsTemporaryOf(entry, name, processId)) found.push_back(folder + "\\" + entry);
    }
    return found;
}

// The backup folder of the journal, opened without following links; closed when there is none.
void OpenBackups(platform::PlainFolder& state, platform::PlainFolder& backup) {
    OpenStateFolder(state, false);
    if (state.IsOpen()) OpenBackupFolder(state, backup, false);
}

// The hash of a backup, read as a plain file of the backup folder; nothing when it cannot be.
std::optional<ContentHash> HashBackup(const platform::PlainFolder& backup, const std::string& name) {
    if (!backup.IsOpen()) return std::nullopt;
    const platform::FileHandle file(OpenStateFile(backup, BACKUP_FOLDER, name, "rb"));
    if (!file) return std::nullopt;
    return HashOpenFile(file.get());
}

// One file that the plan checks: where it is now (its native path resolved on the calling
// thread) and what the journal allows it to hold. Its hash, and its backup's where it needs
// one, are taken on a worker.
struct UndoCheck {
    std::string problem;  // why it cannot be taken back before any hash is read, or empty
    bool skip = false;    // a moved file that is rewritten too, checked as a rewrite
    std::string now;
    std::string native;
    Expected expected;
    const JournalRewrite* rewrite = nullptr;  // a rewritten file, whose backup may be needed
    std::optional<ContentHash> hash;          // its content; none when it cannot be read
    std::optional<ContentHash> backupHash;    // its backup's, when it is to be restored
};

// Reads each checked file's hash on the workers, and each backup that a restore will need.
void HashChecks(std::vector<UndoCheck>& checks, const platform::PlainFolder& backups,
                const std::function<void(std::size_t)>& take) {
    RunInOrder(
        checks.size(),
        [&](std::size_t i) {
            UndoCheck& check = checks[i];
            if (check.skip || !check.problem.empty()) return;
            const platform::FileHandle file(platform::OpenNativeFile(check.native, "rb"));
            if (file) check.hash = HashOpenFile(file.get());
            if (check.rewrite == nullptr || !check.hash || !check.expected.Explains(*check.hash) ||
                *check.hash == check.rewrite->before)
                return;
            check.backupHash = HashBackup(backups, check.rewrite->backup);
        },
        nullptr, take);
}

// Takes the files back as planned, logging each step: the backups put in place on the workers,
// the moves back on the calling thread, each target known to name nothing in any spelling.
void CarryOutUndo(const UndoPlan& plan) {
    PrintMessage("Restoring rewritten files\n");
    {
        platform::PlainFolder state;
        platform::PlainFolder backup;
        if (!plan.restores.empty()) OpenBackups(state, backup);
        const platform::ResolvedFolders folders;  // restoring creates no folder
        std::vector<char> restored(plan.restores.size(), 0);
        RunInOrder(
            plan.restores.size(),
            [&](std::size_t i) {
                // The backup is put in place from its folder's handle, and only as a plain file.
                restored[i] = backup.MoveOut(plan.restores[i].backup, plan.restores[i].path) ? 1 : 0;
            },
            nullptr,
            [&](std::size_t i) {
                const UndoRestore& restore = plan.restores[i];
                PrintMessage("RESTORED %s\n", restore.path.c_str());
                if (restored[i] == 0)
                    FatalError("Cannot restore %s from %s\\%s", restore.path.c_str(), BACKUP_FOLDER,
                               restore.backup.c_str());
            });
    }
    if (plan.keepFile) {
        PrintMessage("RESTORED %s\n", KEEP_FILE_NAME);
        const bool restored = plan.keepFile->remove ? platform::RemoveFile(KEEP_FILE_NAME)
                                                    : platform::ReplaceFile(KEEP_FILE_NAME, plan.keepFile->content);
        if (!restored) FatalError("Cannot write file %s", KEEP_FILE_NAME);
    }
    PrintMessage("\nMoving files back\n");
    for (const std::string& folder : plan.recreated) {
        PrintMessage("CREATED  %s\n", folder.c_str());
        // Nothing has its name in any spelling (the plan looked), and its parent is there or made
        // just before it; a parent removed since is made too.
        if (!platform::MakeNewDirectory(folder) && !platform::MakeFolders(folder))
            FatalError("Cannot create folder %s", folder.c_str());
    }
    {
        const platform::ResolvedFolders folders;  // folders are made here only where none was
        for (const UndoMove& move : plan.moves) {
            PrintMessage("RENAMED  %-32s -> %s\n", move.from.c_str(), move.to.c_str());
            // A file back from the trash may find its folder gone since.
            if (const std::string folder = platform::ParentOf(move.to); plan.trash && !folder.empty() &&
                !platform::IsDirectory(folder) && !platform::MakeFolders(folder))
                FatalError("Cannot create folder %s", folder.c_str());
            // The plan found nothing at the old place, in any spelling (but the file itself, when
            // only the case of its name changed: that goes through its temporary name).
            const bool moved = move.through.empty() ? platform::RenameToNewName(move.from, move.to)
                                                    : RenameCase(move.from, move.to, move.through);
            if (!moved) FatalError("Cannot rename %s into %s", move.from.c_str(), move.to.c_str());
        }
    }
    PrintMessage("\nRemoving temporary files and new folders\n");
    for (const std::string& temp : plan.temporaries) {
        PrintMessage("REMOVED  %s\n", temp.c_str());
        if (!platform::RemoveFile(temp)) FatalError("Cannot remove file %s", temp.c_str());
    }
    for (const std::string& folder : plan.folders)
        if (platform::RemoveEmptyDirectory(folder)) PrintMessage("REMOVED  %s\n", folder.c_str());
    if (plan.trash) {
        RemoveEmptyTrash(*plan.trash);
        PrintMessage("REMOVED  %s\n", TrashFolderPath(*plan.trash).c_str());
    }
    PrintMessage("\n");
}

// The journal, or nothing after the list line that says there is none.
std::optional<RenameJournal> JournalToUndo() {
    auto journal = ReadRenameJournal();
    if (!journal) PrintMessage("!There is no rename to undo.");
    subject = journal && journal->IsDelete() ? "delete" : "rename";
    return journal;
}

}  // namespace

UndoPlan PlanUndo(const RenameJournal& journal) {
    if (journal.damage) FatalError("%s", JournalDamageMessage(*journal.damage).c_str());
    subject = journal.IsDelete() ? "delete" : "rename";
    // Planning changes nothing: each folder is resolved and listed once.
    const platform::ResolvedFolders folders;
    const platform::FolderIndex listings;
    RequireOwnFolders(journal);
    RequireInsideMod(journal);
    UndoPlan plan;
    if (journal.IsDelete()) {
        // Every file is in the trash or, when the delete stopped before its move, where it was.
        plan.trash = journal.trash;
        for (auto folder = journal.emptied.rbegin(); folder != journal.emptied.rend(); ++folder)
            if (!platform::ExistingNativePath(*folder)) plan.recreated.push_back(*folder);
        // Located here in journal order, hashed on the workers; the first file that cannot be
        // explained ends the run at its turn.
        std::vector<UndoCheck> checks;
        checks.reserve(journal.deletes.size());
        for (auto deleted = journal.deletes.rbegin(); deleted != journal.deletes.rend(); ++deleted) {
            const JournalMove move{deleted->path, TrashPath(*journal.trash, deleted->path), deleted->before};
            Located located = LocateMoved(move);
            // A file in the trash is the state folder's own: only a plain file of it comes back,
            // never a link that would leave something outside the mod in it.
            if (located.problem.empty() && located.now == move.to &&
                platform::LookAtPlain(located.now) != platform::PlainKind::File)
                FatalError("%s", NotPlainFileMessage(located.now).c_str());
            UndoCheck& check = checks.emplace_back();
            check.problem = std::move(located.problem);
            if (!check.problem.empty()) continue;
            AddMoveBack(plan, move, located.now);
            check.now = std::move(located.now);
            check.native = std::move(located.native);
            check.expected = {move.before, std::nullopt};
        }
        const platform::PlainFolder noBackups;
        HashChecks(checks, noBackups, [&](std::size_t i) {
            const UndoCheck& check = checks[i];
            if (!check.problem.empty()) FatalError("Cannot take the %s back: %s", subject, check.problem.c_str());
            if (!check.hash) FatalError("Cannot take the %s back: cannot read file %s", subject, check.now.c_str());
            RequireExplained(check.now, check.expected, *check.hash);
        });
        return plan;
    }
    for (auto folder = journal.emptied.rbegin(); folder != journal.emptied.rend(); ++folder)
        if (!platform::ExistingNativePath(*folder)) plan.recreated.push_back(*folder);
    plan.temporaries = FindTemporaries(journal.rewrites, journal.processId);
    for (auto folder = journal.folders.rbegin(); folder != journal.folders.rend(); ++folder)
        if (platform::IsDirectory(*folder)) plan.folders.push_back(*folder);
    // Before the plan was complete no step began: every file is as it was. A moved file anywhere
    // but at its old place means that the journal has lost its later records.
    if (!journal.planned) {
        for (const JournalMove& move : journal.moves)
            if (const Located located = LocateMoved(move); !located.problem.empty() || located.now != move.from)
                FatalError("%s", JournalDamageMessage(JournalDamage{journal.records + 1,
                                                                    "the files have been renamed, but the journal "
                                                                    "ends before PLANNED"})
                                     .c_str());
        return plan;
    }

    // Every file is located on the calling thread, in journal order: the moved files, then the
    // rewritten ones; the first that cannot be explained ends the run at its turn.
    std::unordered_map<std::string, const JournalRewrite*> rewrites;
    for (const JournalRewrite& rewrite : journal.rewrites) rewrites.emplace(FoldedName(rewrite.path), &rewrite);
    std::unordered_map<std::string, std::string> moved;  // folded old path to the place now
    std::vector<UndoCheck> checks;
    checks.reserve(journal.moves.size() + journal.rewrites.size());
    for (const JournalMove& move : journal.moves) {
        Located located = LocateMoved(move);
        UndoCheck& check = checks.emplace_back();
        check.problem = std::move(located.problem);
        if (!check.problem.empty()) continue;
        moved.emplace(FoldedName(move.from), located.now);
        AddMoveBack(plan, move, located.now);
        if (rewrites.contains(FoldedName(move.from))) {
            check.skip = true;
            continue;
        }
        check.now = std::move(located.now);
        check.native = std::move(located.native);
        check.expected = {move.before, std::nullopt};
    }
    std::reverse(plan.moves.begin(), plan.moves.end());
    const std::size_t firstRewrite = checks.size();
    for (const JournalRewrite& rewrite : journal.rewrites) {
        const auto found = moved.find(FoldedName(rewrite.path));
        UndoCheck& check = checks.emplace_back();
        check.now = found != moved.end() ? found->second : rewrite.path;
        std::optional<std::string> native = platform::ExistingNativePath(check.now);
        if (!native) {
            check.problem = check.now + " is missing";
            continue;
        }
        check.native = std::move(*native);
        check.expected = {rewrite.before, rewrite.after};
        check.rewrite = &rewrite;
    }
    platform::PlainFolder state;
    platform::PlainFolder backups;
    if (!journal.rewrites.empty()) OpenBackups(state, backups);
    HashChecks(checks, backups, [&](std::size_t i) {
        const UndoCheck& check = checks[i];
        if (check.skip) return;
        if (!check.problem.empty()) FatalError("Cannot take the %s back: %s", subject, check.problem.c_str());
        if (!check.hash) FatalError("Cannot take the %s back: cannot read file %s", subject, check.now.c_str());
        RequireExplained(check.now, check.expected, *check.hash);
        if (i < firstRewrite || *check.hash == check.rewrite->before) return;
        if (check.backupHash != check.rewrite->before)
            FatalError("Cannot take the %s back: the backup of %s is missing or damaged", subject, check.now.c_str());
        plan.restores.push_back({check.now, check.rewrite->backup});
    });
    plan.keepFile = KeepFileToRestore(journal);
    return plan;
}

namespace {

// The plan that the question has just made where its answer is given already (no one is asked
// in between, nothing changes meanwhile): the undo that follows at once takes it rather than
// checking every file a second time.
std::optional<UndoPlan> plannedByQuestion;

}  // namespace

std::optional<std::string> UndoQuestion() {
    plannedByQuestion.reset();
    const auto journal = JournalToUndo();
    if (!journal) return std::nullopt;
    try {
        RefusalScope beforeChange;
        const UndoPlan plan = PlanUndo(*journal);
        if (CurrentUi().AnswersYes()) plannedByQuestion = plan;
        if (journal->IsDelete())
            return FormatText("Take back the last delete? %zu files come back from the trash.", plan.moves.size());
        char text[200];
        std::snprintf(text, sizeof text,
                      "Take back the last rename? %zu files move back and %zu meshes and plugins are restored.",
                      plan.moves.size(), plan.restores.size());
        return std::string(text);
    } catch (const OperationRefused&) {
        return std::nullopt;
    }
}

OperationStatus UndoLastRename() {
    if (!OpenCurrentFile(LOG_FILE_NAME)) FatalError("Cannot create log file %s", LOG_FILE_NAME);
    CurrentFileScope log;
    return ReportingFormatErrors([&] {
        const auto journal = JournalToUndo();
        if (!journal) return OperationStatus::Refused;
        AddLogLine("Checking files...");
        UndoPlan plan;
        JournalFile file;
        try {
            RefusalScope beforeChange;
            plan = plannedByQuestion ? std::move(*plannedByQuestion) : PlanUndo(*journal);
            plannedByQuestion.reset();
            // From here on the mod may be part taken back: the journal says so to every command.
            if (!file.Open(false)) FatalError("Cannot write file %s", JOURNAL_PATH);
            file.Append({"UNDO"}, true);
            file.Close();
        } catch (const OperationRefused&) {
            return OperationStatus::Refused;
        }
        AddLogLine(journal->IsDelete() ? "Taking the delete back..." : "Taking the rename back...");
        CarryOutUndo(plan);
        // Every file is back on the disk before the journal that tells how to take it back goes:
        // one flush of the file system, as the rename flushes its steps.
        if (platform::FileSystemSyncsAtOnce() && !platform::SyncFileSystem("."))
            FatalError("Cannot write the files below %s", ".");
        if (!RemoveRenameJournal()) FatalError("Cannot remove the rename journal in %s", STATE_FOLDER);
        if (!CloseCurrentFile()) FatalError("Cannot write log file %s", LOG_FILE_NAME);
        PrintMessage("!Undo completed. Check %s for results.", LOG_FILE_NAME);
        return OperationStatus::Completed;
    });
}

OperationStatus PreviewUndo() {
    return ReportingFormatErrors([&] {
        const auto journal = JournalToUndo();
        if (!journal) return OperationStatus::Refused;
        try {
            RefusalScope beforeChange;
            const UndoPlan plan = PlanUndo(*journal);
            for (const UndoRestore& restore : plan.restores) PrintMessage("!RESTORE %s", restore.path.c_str());
            if (plan.keepFile) PrintMessage("!RESTORE %s", KEEP_FILE_NAME);
            for (const std::string& folder : plan.recreated) PrintMessage("!FOLDER %s", folder.c_str());
            for (const UndoMove& move : plan.moves) PrintMessage("!MOVE %s -> %s", move.from.c_str(), move.to.c_str());
            for (const std::string& temp : plan.temporaries) PrintMessage("!REMOVE %s", temp.c_str());
            for (const std::string& folder : plan.folders) PrintMessage("!REMOVE FOLDER %s", folder.c_str());
            PrintMessage("!Plan: %zu files to restore, %zu to move back, %zu temporary files and %zu folders to remove",
                         plan.restores.size(), plan.moves.size(), plan.temporaries.size(), plan.folders.size());
        } catch (const OperationRefused&) {
            return OperationStatus::Refused;
        }
        return OperationStatus::Completed;
    });
}

}  // namespace zv
