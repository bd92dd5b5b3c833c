#include "gui-win32/main_window.h"

#include <memory>
#include <string>
#include <type_traits>

#include "app/commands.h"
#include "app/main_dialog.h"
#include "app/mod_folder.h"
#include "log/message_log.h"
#include "gui-win32/folder_choices.h"
#include "gui-win32/resource.h"
#include "gui-win32/wide_text.h"
#include "gui-win32/win32_ui.h"

#include <windowsx.h>

namespace zv::win32 {
namespace {

// The port over the window, from its start-up until it closes.
std::unique_ptr<Win32Ui> dialogUi;

// A menu destroyed with its scope.
struct MenuDeleter {
    void operator()(HMENU menu) const { DestroyMenu(menu); }
};
using MenuHandle = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

// The buttons' texts come from the command table, as every front end's do.
void LabelButtons(HWND dialog) {
    for (const Command& command : Commands())
        if (command.buttonText != nullptr) SetDlgItemTextW(dialog, command.id, Widen(command.buttonText).c_str());
}

// The Execution log's context menu: every command of the table that has a menu text, greyed
// out while an operation runs.
MenuHandle MakeLogMenu() {
    MenuHandle menu(CreatePopupMenu());
    if (!menu) return menu;
    const UINT state = IsBusy() ? MF_GRAYED : MF_ENABLED;
    for (const Command* command : LogMenuCommands())
        AppendMenuW(menu.get(), MF_STRING | state, command->id, Widen(command->menuText).c_str());
    return menu;
}

// Where the menu opens: at the mouse, or for the keyboard's menu key (no position) at the
// list's top left corner.
POINT MenuPlace(HWND list, LPARAM at) {
    POINT place{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (place.x == -1 && place.y == -1) {
        RECT area{};
        GetWindowRect(list, &area);
        place = {area.left + 8, area.top + 8};
    }
    return place;
}

// Opens the Execution log's menu and starts the chosen command as a button press does, after
// asking for what it runs with (the check: the game's data folder).
void OpenLogMenu(HWND dialog, HWND list, LPARAM at) {
    const MenuHandle menu = MakeLogMenu();
    if (!menu) return;
    const POINT place = MenuPlace(list, at);
    const auto chosen = static_cast<std::uint16_t>(
        TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, place.x, place.y, 0, dialog,
                       nullptr));
    if (chosen == 0 || IsBusy()) return;
    CommandOptions options;
    if (chosen == IDC_CHECK) {
        Win32FolderChoices choices(dialog);
        options = AskCheckOptions(choices);
    }
    StartCommand(chosen, true, options);
}

bool IsButton(std::uint16_t id) {
    const Command* command = FindCommand(id);
    return command != nullptr && command->buttonText != nullptr;
}

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM first, LPARAM second) {
    switch (message) {
        case WM_INITDIALOG:
            LabelButtons(dialog);
            dialogUi = std::make_unique<Win32Ui>(dialog);
            InitDialog(*dialogUi);
            return TRUE;  // the focus goes to the first tab stop
        case WM_COMMAND: {
            // Enter and Escape come as IDOK and IDCANCEL: not handled, so they do nothing.
            const auto id = static_cast<std::uint16_t>(LOWORD(first));
            if (!IsButton(id)) return FALSE;
            PressButton(id);
            return TRUE;
        }
        case WM_CONTEXTMENU:
            if (reinterpret_cast<HWND>(first) != GetDlgItem(dialog, IDC_LOG_LIST)) return FALSE;
            OpenLogMenu(dialog, reinterpret_cast<HWND>(first), second);
            return TRUE;
        case WM_UI_CALL:
            Win32Ui::RunSentCall(second);
            return TRUE;
        case WM_CLOSE:
            if (CanClose()) EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void RunMainDialog(HINSTANCE instance) {
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDialogProc, 0);
    SetUi(nullptr);
    dialogUi.reset();
}

}  // namespace zv::win32
