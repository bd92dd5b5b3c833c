#pragma once
// Taking the last change (a rename or a delete) back from its journal: the check that every file is in a state the
// journal explains, then the restores, the moves back and the clean-up.

#include <optional>
#include <string>
#include <vector>

#include "operations/rename_journal.h"

namespace zv {

// A file that goes back to where it was.
struct UndoMove {
    std::string from;  // where the rename put it
    std::string to;    // where it was
    std::string through;  // for a change of case only: the original name, whose temporary it passes
};

// A rewritten file that gets its original back from the backup.
struct UndoRestore {
    std::string path;    // where the file is now
    std::string backup;  // its backup's name in the backup folder
};

// The keep file as it was before the rename appended its lines.
struct UndoKeepFile {
    bool remove = false;               // there was none
    std::vector<std::uint8_t> content; // else its bytes
};

// Everything an undo does, in order.
struct UndoPlan {
    std::vector<UndoRestore> restores;
    std::optional<UndoKeepFile> keepFile;   // when the rename's keep lines are to be taken out
    std::vector<UndoMove> moves;            // the rename's moves in reverse order
    std::vector<std::string> temporaries;   // leftover temporary files of the rename
    std::vector<std::string> folders;       // folders the rename created, removed when empty
    std::optional<std::uint64_t> trash;     // a delete's: its trash folder, removed once empty
    std::vector<std::string> recreated;     // a delete's: the folders it removed, made again first
};

// Plans the undo of a journal. Ends the run (a refusal inside a RefusalScope) naming the first
// file that is in no state the journal explains: changed since, missing, or at both places.
UndoPlan PlanUndo(const RenameJournal& journal);

// The question the dialog asks before an undo, with the plan's counts; nothing (after a
// refusal or a list line saying there is nothing to undo) when no undo can run.
std::optional<std::string> UndoQuestion();

}  // namespace zv
