// zorvalith.exe [DIR]: the main dialog on Windows, in the mod folder DIR, by default the
// current folder; where that holds none of the four subfolders, in the folder the user chooses.
// --help and --version answer instead: on the standard output where it goes somewhere (a pipe,
// a file, the console of the command prompt it was started from), else in a box.

#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/main_dialog.h"
#include "app/mod_folder.h"
#include "tables/tables.h"
#include "gui-win32/folder_choices.h"
#include "gui-win32/main_window.h"
#include "gui-win32/wide_text.h"
#include "gui-win32/windows_ui.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

namespace {

// The program's arguments after its name, for the core; one that the code page cannot hold
// is passed as the empty name, which cannot be entered either.
std::vector<std::string> ProgramArguments() {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(zv::win32::Narrow(words[i]).value_or(std::string()));
    LocalFree(words);
    return arguments;
}

// COM on the dialog's thread, for the folder chooser, for the program's run.
class ComApartment {
public:
    ComApartment() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComApartment() {
        if (initialised_) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialised_;
};

// Writes the reply to --help or --version where the user sees it; true when it got there.
bool ShowReply(const std::string& reply) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if ((out == nullptr || out == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS))
        out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) {
        MessageBoxW(nullptr, zv::win32::Widen(reply).c_str(), L"Zorvalith", MB_OK | MB_ICONINFORMATION);
        return true;
    }
    // A console shows its own line ends; a pipe or a file gets the text as Windows writes it.
    std::string text;
    for (const char c : reply) {
        if (c == '\n') text += '\r';
        text += c;
    }
    DWORD written = 0;
    return WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    if (const std::optional<std::string> reply = zv::CommandLineReply(ProgramArguments()))
        return ShowReply(*reply) ? 0 : 1;
    zv::InstallProcessHandlers();
    const ComApartment com;
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    {
        zv::win32::Win32FolderChoices choices(nullptr);
        zv::EnterModFolder(ProgramArguments(), choices);
    }
    // The start-up lines' folders are listed while the window is made.
    zv::BeginStartupCounts();
    const zv::TablesLifetime tables;
    zv::win32::RunMainDialog(instance);
    return 0;
}
