#pragma once
// The rename journal in the mod's .zorvalith folder: the plan of the last rename with every
// file's content hash, a backup of every file it rewrites, the new content hash of every
// rewritten file, and a record before and after each step. Written append-only; the plan and the
// new hashes are on the disk with the rewritten files' temporary files before the first change,
// so that after a crash at any moment it tells where every file can be and what it can hold;
// read back up to its last whole record.

#include <cstdint>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "work/scheduler.h"
#include "operations/content_hash.h"
#include "operations/rename_plan.h"
#include "operations/state_folder.h"
#include "platform/fs.h"
#include "platform/plain_folder.h"

namespace zv {


// The kinds of step a rename takes, as the journal names them.
enum class StepKind { Folder, Move, Rewrite };

// A planned move as the journal holds it.
struct JournalMove {
    std::string from;
    std::string to;
    ContentHash before;  // the file's content before the rename
};

// A planned rewrite of a mesh or plugin as the journal holds it.
struct JournalRewrite {
    std::string path;    // where the file was rewritten (a mesh before its move)
    std::string backup;  // the backup of the original, below the backup folder
    ContentHash before;
    std::optional<ContentHash> after;  // known once the new content was complete
    bool begun = false;
};

// A file that a delete moved into its trash, as the journal holds it.
struct JournalDelete {
    std::string path;    // its stored path in the mod
    ContentHash before;  // its content
};

// The keep file as a rename that appends lines to it finds it and leaves it.
struct JournalKeepFile {
    std::optional<ContentHash> before;  // none when there was no keep file
    ContentHash after;
};

// Where a journal is damaged: the line (from 1) and what is wrong there.
struct JournalDamage {
    unsigned line = 0;
    std::string what;
};

// What a journal read back says.
struct RenameJournal {
    std::uint64_t processId = 0;  // the process that renamed (its temporary files carry it)
    std::vector<std::string> folders;
    std::vector<JournalMove> moves;
    std::vector<JournalRewrite> rewrites;
    std::optional<JournalKeepFile> keepFile;  // when the rename appends lines to the keep file
    std::vector<std::string> keepLines;       // those lines, in order
    bool planned = false;   // the plan and every backup are complete; steps may follow
    bool finished = false;  // the rename ran to its end
    bool undoBegun = false; // an undo has started to change files
    // A delete's journal: the number of its trash folder and the files it moves there, in order.
    std::optional<std::uint64_t> trash;
    std::vector<JournalDelete> deletes;
    std::vector<std::string> emptied;  // folders the change left empty and removed, deepest first
    unsigned records = 0;  // how many whole records were read
    // Set when a whole record does not fit: what was read before it is not to be trusted.
    std::optional<JournalDamage> damage;

    // Whether the mod may be part old, part new: other commands must not run. A damaged journal
    // may hide either.
    bool Interrupted() const { return damage || !finished || undoBegun; }
    // Whether the journal is a delete's rather than a rename's.
    bool IsDelete() const { return trash.has_value(); }
};

// A journal's text checked whole: every record's check and fields, the order of the records,
// every path (below a resource folder or Plugins, never leaving it) and backup name (a plain
// name). A last line without its LF was cut short while it was appended and is left out; any
// other record that does not fit is damage.
RenameJournal ParseRenameJournal(std::string_view text);

// The journal in the working directory, read as ParseRenameJournal reads it; nothing when there
// is none. One that cannot be read, or is no plain file, is damaged.
// The journal of another folder (an extraction's target) is named by its state folder's path.
std::optional<RenameJournal> ReadRenameJournal(std::string_view stateFolder = STATE_FOLDER);

// The refusal of an undo of a damaged journal.
std::string JournalDamageMessage(const JournalDamage& damage);

// Whether the working directory holds a change (rename or delete) that did not finish or an undo
// that did not.
bool HasInterruptedRename(std::string_view stateFolder = STATE_FOLDER);

// The change that an interrupted journal belongs to, as the journal says.
enum class InterruptedChange { Rename, Delete };
// The interrupted change of the working directory, or nothing.
std::optional<InterruptedChange> FindInterruptedChange(std::string_view stateFolder = STATE_FOLDER);

// The message every other command refuses with while an interrupted rename is found.
inline constexpr const char* INTERRUPTED_RENAME_MESSAGE =
    "An interrupted rename was found. Run undo to take it back first.";
// The same for an interrupted delete.
inline constexpr const char* INTERRUPTED_DELETE_MESSAGE =
    "An interrupted delete was found. Run undo to take it back first.";
// The refusal for an interrupted change of that kind.
inline const char* InterruptedMessage(InterruptedChange change) {
    return change == InterruptedChange::Delete ? INTERRUPTED_DELETE_MESSAGE : INTERRUPTED_RENAME_MESSAGE;
}

// Appends to the journal; a record is flushed to the operating system, and where asked to the
// disk, unless it is only buffered.
class JournalFile {
public:
    JournalFile() = default;
    ~JournalFile();
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    // Opens the journal to append (creating it when `create`); false on failure.
    bool Open(bool create);
    // Appends one record of tab-separated fields; with `durable` it is on disk on return.
    // Ends the run when the write fails.
    void Append(const std::vector<std::string>& fields, bool durable);
    // Appends records in one write, as Append does.
    void AppendAll(const std::vector<std::vector<std::string>>& records, bool durable);
    // Appends one record without a flush: it reaches the operating system with the next record
    // that is flushed, or once the buffer is full. For records that no undo needs.
    void Buffer(const std::vector<std::string>& fields);
    void Close();

private:
    platform::PlainFolder state_;  // the state folder, held while the journal is open
    std::FILE* file_ = nullptr;
    bool unnamed_ = false;  // a new journal that takes its name with the first records
};

// Writes the journal of one rename: the plan and the backups before the first change, the new
// content hash of every rewritten file as its temporary file is written, then the steps as the
// executor reports them. Sees the crash-safe replaces' bytes for those hashes.
class JournalWriter final : public platform::ReplaceObserver {
public:
    JournalWriter() = default;
    ~JournalWriter() override;

    // Replaces any earlier journal and backups with the plan's records, before anything
    // changes, and starts making the backups on a thread of their own. Ends the run (a refusal
    // inside a RefusalScope) when it cannot.
    void Begin(const RenamePlan& plan);
    // Waits until every backup is made. A backup that cannot be made ends the run here as a
    // refusal (OperationRefused is thrown; nothing of the mod has changed yet), with the message
    // Begin would have given for it.
    void BackupsMade();
    // The temporary file of a rewrite is written: its hash is what it got. Files of different
    // rewrites may be written on several threads at once; this is called on the thread that
    // wrote the file, before Ready.
    void Written(std::uint32_t index);
    // Once every backup is made: records that the plan is complete and every written rewrite's
    // new hash in one batch and flushes it, the plan, the backups and the temporary files to the
    // disk together, before the first change.
    void Ready(platform::DeferredReplaces& replaces);
    // Records a step before it is done and after.
    void BeginStep(StepKind kind, std::uint32_t index);
    void EndStep(StepKind kind, std::uint32_t index);
    // Records the end of the run.
    void Finish();
    // Removes what Begin wrote when it was refused part way: no step has run, so nothing of
    // the mod needs taking back.
    void Abandon();

    void Wrote(const std::string& nativeTarget, std::span<const std::uint8_t> data) override;

private:
    // Records that the plan and every backup are complete (once) and the given records after it.
    void Planned(std::vector<std::vector<std::string>> after, bool durable);

    platform::PlainFolder state_;   // the state folder and its backup folder, while the rename runs
    platform::PlainFolder backup_;
    JournalFile file_;
    bool begun_ = false;
    bool planned_ = false;                 // PLANNED is written
    std::vector<std::string> backupOf_;    // the rewrites' paths, by rewrite index
    std::unique_ptr<WorkAhead> backups_;   // until every backup is made
    std::unordered_map<std::string, std::uint32_t> rewriteIndex_;  // by native path
    std::vector<std::unique_ptr<ContentHasher>> hashers_;         // by rewrite index, while it is written
    std::vector<std::optional<ContentHash>> written_;             // new content hashes, by rewrite index
};

// Whether a move changes only the case of its file's name: it goes through a temporary name in
// the same folder, on every file system.
bool IsCaseChange(std::string_view from, std::string_view to);

// The temporary name of a change of case, beside the file: a dot name that no walk lists and no
// clean-up removes, the same for the rename and its undo.
std::string CaseChangeTemporary(std::string_view from);

// Whether a file exists under exactly this spelling of its name (its folders resolved as every
// path is), where a look-up by name would find it in any spelling.
bool ExistsAsSpelled(std::string_view path);

// Renames a file to another spelling of its name, through CaseChangeTemporary(through); false
// when a step fails (the file is then at one of the three places).
bool RenameCase(std::string_view from, std::string_view to, std::string_view through);

// Removes the journal and the backups; false when one of them stays.
bool RemoveRenameJournal();

// The rewrites of a plan in journal order: meshes, then plugins.
std::vector<std::string> RewritePaths(const RenamePlan& plan);

// RewritePaths as native paths (NativePath); the meshes' as the plan found them.
std::vector<std::string> RewriteNativePaths(const RenamePlan& plan);

// The moves of a plan in journal order: textures, icons, meshes.
std::vector<const PlannedMove*> PlanMoves(const RenamePlan& plan);

}  // namespace zv
