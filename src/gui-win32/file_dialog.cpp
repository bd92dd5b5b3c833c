/*
 * Runs the system's modal file and folder dialogs and gives back the chosen path, or nothing. Both
 * functions hold a KeepCurrentDirectory for their whole length, so every way out restores the
 * directory. AskFileWithDialog narrows the path itself and tells the user when that fails;
 * AskFolderWithDialog returns wide text, leaves narrowing to its caller, and needs COM initialised
 * on the calling thread.
 */
#include "gui-win32/file_dialog.h"

#include <vector>

#include <commdlg.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "gui-win32/wide_text.h"

namespace zv::win32 {
namespace {

// Room for the chosen path: the longest path the system's file services take.
constexpr DWORD PATH_ROOM = 32768;

// The process's current directory, wide.
std::wstring CurrentDirectoryW() {
    // Without a buffer the call returns the size with the terminator, with one the length without
    // it: 8, then 7, for C:\Mods. A second result that is not below the first means the path grew
    // in between; that gives an empty string, as a failure does.
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return std::wstring();
    std::wstring directory(size, L'\0');
    const DWORD got = GetCurrentDirectoryW(size, directory.data());
    directory.resize(got < size ? got : 0);
    return directory;
}

// Puts the current directory back as it was when it goes, for dialogs that change it on the way.
class KeepCurrentDirectory {
public:
    KeepCurrentDirectory() : directory_(CurrentDirectoryW()) {}
    ~KeepCurrentDirectory() {
        // An empty directory_ means that it could not be read at the start, so there is nothing to
        // go back to.
        if (!directory_.empty() && CurrentDirectoryW() != directory_) SetCurrentDirectoryW(directory_.c_str());
    }
    KeepCurrentDirectory(const KeepCurrentDirectory&) = delete;
    KeepCurrentDirectory& operator=(const KeepCurrentDirectory&) = delete;
    const std::wstring& Directory() const { return directory_; }

private:
    std::wstring directory_;
};

// A COM interface held for its scope.
template <class T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (p_ != nullptr) p_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    T* operator->() const { return p_; }
    // For calls that fill the pointer in. It must still be null then, as an interface already held
    // would be overwritten without its Release.
    T** Out() { return &p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// Memory that COM hands over, freed with its allocator.
struct CoTaskText {
    PWSTR text = nullptr;
    ~CoTaskText() { CoTaskMemFree(text); }
};

}  // namespace

std::wstring FilterList(const std::vector<FileFilter>& filters) {
    std::wstring list;
    for (const FileFilter& filter : filters) {
        list += Widen(filter.description);
        list += L'\0';
        list += Widen(filter.pattern);
        list += L'\0';
    }
    // An entry "Meshes" with "*.nif" makes 6 + 1 + 5 + 1 characters, and this null brings the list
    // to 14.
    list += L'\0';
    return list;
}

std::optional<std::string> AskFileWithDialog(HWND owner, const FileDialogRequest& request) {
    const KeepCurrentDirectory keep;
    const std::wstring filters = FilterList(request.filters);
    std::vector<wchar_t> path(PATH_ROOM, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    // The structure only points to filters, path and the kept directory, so all three must outlive
    // the dialog call.
    dialog.lpstrFilter = filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = PATH_ROOM;
    dialog.lpstrInitialDir = keep.Directory().empty() ? nullptr : keep.Directory().c_str();
    // GetOpenFileNameW ignores OFN_NOCHANGEDIR, so for the Open dialog it is keep that restores
    // the directory.
    dialog.Flags = request.flags | OFN_EXPLORER | OFN_NOCHANGEDIR;
    const BOOL chosen = request.save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen) return std::nullopt;
    const std::optional<std::string> narrow = Narrow(path.data());
    if (!narrow) {
        const std::wstring text = std::wstring(L"This system cannot pass the name to its file services:\n") + path.data();
        MessageBoxW(owner, text.c_str(), L"Zorvalith Error", MB_OK | MB_ICONERROR);
    }
    return narrow;
}

std::optional<std::wstring> AskFolderWithDialog(HWND owner, const std::wstring& title, const std::wstring& offered) {
    const KeepCurrentDirectory keep;
    ComRef<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(dialog.Out()))))
        return std::nullopt;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
    dialog->SetTitle(title.c_str());
    ComRef<IShellItem> start;
    // An offered folder that is empty or no longer resolves is skipped, and the dialog chooses its
    // own starting place.
    if (!offered.empty() &&
        SUCCEEDED(SHCreateItemFromParsingName(offered.c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(start.Out()))))
        dialog->SetFolder(start.operator->());
    if (FAILED(dialog->Show(owner))) return std::nullopt;  // cancelled, too
    ComRef<IShellItem> result;
    if (FAILED(dialog->GetResult(result.Out()))) return std::nullopt;
    CoTaskText path;
    if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &path.text)) || path.text == nullptr) return std::nullopt;
    // The copy is made before path frees the text that COM allocated.
    return std::wstring(path.text);
}

}  // namespace zv::win32
