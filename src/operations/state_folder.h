#pragma once
// The tool's own state folder in the mod (.zorvalith): untrusted like everything on disk. It is
// used only when it is a plain folder of the mod holding plain files, reached without following
// a link; anything else is refused with a message that names it.

#include <optional>
#include <string>
#include <string_view>

#include "platform/plain_folder.h"

namespace zv {

// The tool's own folder in the mod; no walk lists a dot name.
inline constexpr const char* STATE_FOLDER = ".zorvalith";
inline constexpr const char* JOURNAL_PATH = ".zorvalith\\rename.journal";
inline constexpr const char* BACKUP_FOLDER = ".zorvalith\\backup";
// Where a delete puts the files it deletes: a numbered folder of its own for each delete.
inline constexpr const char* TRASH_FOLDER = ".zorvalith\\trash";
// The names of the state folder's entries.
inline constexpr const char* LOCK_NAME = "lock";
inline constexpr const char* JOURNAL_NAME = "rename.journal";
inline constexpr const char* BACKUP_NAME = "backup";
inline constexpr const char* TRASH_NAME = "trash";

// The refusal of a state folder (or one of its folders) that is no plain folder.
std::string NotPlainFolderMessage(std::string_view path);
// The refusal of a file of the state folder that is no plain file.
std::string NotPlainFileMessage(std::string_view path);

// Why the state folder cannot be used: the folder, its backup or trash folder, one of its files
// (the lock, the journal, each backup) or one delete's trash folder is a link, a junction, a pipe
// or anything but plain; nothing when it is plain or missing.
// The state folder of another folder (an extraction's target) is given by its path.
std::optional<std::string> StateFolderProblem(std::string_view stateFolder = STATE_FOLDER);

// Why the mod's files cannot be changed: one of its resource folders or its plugin folder is a
// link, a junction or anything but a plain folder of the mod, so that a change there would land
// outside it; nothing when each is a plain folder or missing.
std::optional<std::string> ModFolderProblem();
// The same for one folder of the mod folder, named by its path there ("Textures").
std::optional<std::string> LinkedFolderProblem(std::string_view folder);
// Ends the run (a refusal inside a RefusalScope) with ModFolderProblem's message, if any.
void RequireOwnModFolders();

// Opens the state folder, and its backup folder inside it, without following links; ends the
// run (a refusal inside a RefusalScope) with the message of what is not plain. Missing folders
// are made when asked to; otherwise a missing one stays closed.
void OpenStateFolder(platform::PlainFolder& state, bool create);
void OpenBackupFolder(const platform::PlainFolder& state, platform::PlainFolder& backup, bool create);

// Opens a file of an open state folder (a mode of PlainFolder::OpenFile); nothing when it is
// missing or cannot be opened. Ends the run with NotPlainFileMessage when it is no plain file.
std::FILE* OpenStateFile(const platform::PlainFolder& folder, std::string_view folderPath, std::string_view name,
                         const char* mode);

}  // namespace zv
