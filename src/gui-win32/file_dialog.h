#pragma once
// The system's common Open and Save dialogs that the commands ask with, and its folder chooser.
// Include after the core's headers: windows.h defines the MB_ and ID names as macros.

#include <optional>
#include <string>

#include "log/ui.h"
#include "gui-win32/windows_ui.h"

namespace zv::win32 {

// The type list as the common dialogs take it: each entry's description and pattern, each
// ended by a null character, and one more null character at the end.
std::wstring FilterList(const std::vector<FileFilter>& filters);

// Shows the Open or Save dialog for a request, modal over owner: the type list as given with
// its first entry chosen, the request's flags, no default extension, the system's default title,
// the mod folder (the current directory) first. The chosen path, or nothing when cancelled. The
// current directory is the same afterwards, whatever folder the user went through.
std::optional<std::string> AskFileWithDialog(HWND owner, const FileDialogRequest& request);

// The system's folder chooser, modal over owner, with a title and a folder offered first: the
// chosen folder, or nothing when cancelled.
std::optional<std::wstring> AskFolderWithDialog(HWND owner, const std::wstring& title, const std::wstring& offered);

}  // namespace zv::win32
