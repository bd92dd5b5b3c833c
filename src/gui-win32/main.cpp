// zorvalith.exe [DIR]: the main dialog on Windows, in the mod folder DIR, by default the
// current folder; where that holds none of the four subfolders, in the folder the user chooses.

#include <string>
#include <vector>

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

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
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
