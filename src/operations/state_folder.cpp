/*
 * Checks that the tool's state folder and the mod's own folders are what they must be on the disk,
 * and opens the state folder, its backup folder and its files. The checks return the text of the
 * first problem found, or nothing, and leave the decision to the caller; the opening functions and
 * RequireOwnModFolders end the run through FatalError instead. Entries of the state folder are
 * looked at by bare name through an open PlainFolder, while the full path is built only for
 * messages.
 */
#include "operations/state_folder.h"

#include <utility>

#include "log/message_log.h"
#include "tables/mod_layout.h"

namespace zv {
namespace {

std::string Child(std::string_view folder, std::string_view name) {
    std::string path(folder);
    path += '\\';
    path += name;
    return path;
}

// Why a folder's entry is not what it must be, or nothing.
std::optional<std::string> EntryProblem(const platform::PlainFolder& folder, std::string_view folderPath,
                                        std::string_view name, platform::PlainKind wanted) {
    // A missing entry passes like one of the wanted kind: the lock, the journal, the backups and
    // the trash need not exist.
    const platform::PlainKind kind = folder.Look(name);
    if (kind == platform::PlainKind::Missing || kind == wanted) return std::nullopt;
    const std::string path = Child(folderPath, name);
    return wanted == platform::PlainKind::Folder ? NotPlainFolderMessage(path) : NotPlainFileMessage(path);
}

}  // namespace

std::string NotPlainFolderMessage(std::string_view path) {
    return "The state folder " + std::string(path) + " is not a plain folder; remove it to go on";
}

std::string NotPlainFileMessage(std::string_view path) {
    return "The state folder " + std::string(path) + " is not a plain file; remove it to go on";
}

// Works from the outside in: the folder itself, then its four named entries, then what the backup
// and trash folders hold. The inner step relies on the one before it, which has already refused a
// backup or trash entry that is there but is no plain folder.
std::optional<std::string> StateFolderProblem(std::string_view stateFolder) {
    platform::PlainFolder state;
    switch (state.Open(stateFolder, false)) {
    case platform::PlainResult::NotPlain: return NotPlainFolderMessage(stateFolder);
    case platform::PlainResult::Opened: break;
    default: return std::nullopt;  // missing, or not to be read: nothing of it can be used
    }
    for (const char* file : {LOCK_NAME, JOURNAL_NAME})
        if (auto problem = EntryProblem(state, stateFolder, file, platform::PlainKind::File)) return problem;
    for (const char* folder : {BACKUP_NAME, TRASH_NAME})
        if (auto problem = EntryProblem(state, stateFolder, folder, platform::PlainKind::Folder)) return problem;
    // Each backup is a plain file; each delete's trash a plain folder.
    const std::pair<const char*, platform::PlainKind> inner[] = {{BACKUP_NAME, platform::PlainKind::File},
                                                                {TRASH_NAME, platform::PlainKind::Folder}};
    // The two folders want opposite kinds of entry. A folder named 3 inside trash passes, while
    // the same folder inside backup gives the refusal of ".zorvalith\backup\3" as not a plain
    // file.
    for (const auto& [folderName, wanted] : inner) {
        platform::PlainFolder folder;
        // Mostly a folder that does not exist yet, which has no entries to check.
        if (folder.OpenIn(state, folderName, false) != platform::PlainResult::Opened) continue;
        const std::string folderPath = Child(stateFolder, folderName);
        if (const auto names = folder.List())
            for (const std::string& name : *names)
                if (auto problem = EntryProblem(folder, folderPath, name, wanted)) return problem;
    }
    return std::nullopt;
}

std::optional<std::string> LinkedFolderProblem(std::string_view folder) {
    if (platform::LookAtPlain(folder) != platform::PlainKind::Other) return std::nullopt;
    return "The folder " + std::string(folder) +
           " is a link or not a plain folder; Zorvalith changes files only in the mod's own folders";
}

std::optional<std::string> ModFolderProblem() {
    // Stops at the first problem in the order of MOD_FOLDERS, so one message names one folder even
    // when several are linked.
    for (const ModFolder& folder : MOD_FOLDERS)
        if (auto problem = LinkedFolderProblem(folder.name)) return problem;
    return std::nullopt;
}

void RequireOwnModFolders() {
    if (const auto problem = ModFolderProblem()) FatalError("%s", problem->c_str());
}

void OpenStateFolder(platform::PlainFolder& state, bool create) {
    // The two failing cases need no break because FatalError does not return: it ends the run or,
    // inside a RefusalScope, throws. When the folder is missing the function returns normally with
    // state closed, so a caller that passes create as false must test IsOpen before using it.
    switch (state.Open(STATE_FOLDER, create)) {
    case platform::PlainResult::NotPlain: FatalError("%s", NotPlainFolderMessage(STATE_FOLDER).c_str());
    case platform::PlainResult::Failed: FatalError("Cannot create folder %s", STATE_FOLDER);
    case platform::PlainResult::Missing:
    case platform::PlainResult::Opened: break;
    }
}

// The state folder must be open already, since the backup folder is opened by its name inside that
// handle. As with OpenStateFolder, a missing folder leaves backup closed.
void OpenBackupFolder(const platform::PlainFolder& state, platform::PlainFolder& backup, bool create) {
    switch (backup.OpenIn(state, BACKUP_NAME, create)) {
    case platform::PlainResult::NotPlain: FatalError("%s", NotPlainFolderMessage(BACKUP_FOLDER).c_str());
    case platform::PlainResult::Failed: FatalError("Cannot create folder %s", BACKUP_FOLDER);
    case platform::PlainResult::Missing:
    case platform::PlainResult::Opened: break;
    }
}

std::FILE* OpenStateFile(const platform::PlainFolder& folder, std::string_view folderPath, std::string_view name,
                         const char* mode) {
    platform::PlainResult result = platform::PlainResult::Failed;
    std::FILE* file = folder.OpenFile(name, mode, result);
    // Only an entry that is no plain file ends the run; after other failures the null pointer goes
    // back to the caller, who also has to close a file that was opened.
    if (result == platform::PlainResult::NotPlain) FatalError("%s", NotPlainFileMessage(Child(folderPath, name)).c_str());
    return file;
}

}  // namespace zv
