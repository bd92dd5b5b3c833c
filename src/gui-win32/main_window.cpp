#include "gui-win32/main_window.h"

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "app/commands.h"
#include "app/dialog_layout.h"
#include "app/main_dialog.h"
#include "app/menu_bar.h"
#include "app/mod_folder.h"
#include "log/message_log.h"
#include "platform/fs.h"
#include "gui-win32/folder_choices.h"
#include "gui-win32/menu_bar.h"
#include "gui-win32/resource.h"
#include "gui-win32/text_window.h"
#include "gui-win32/wide_text.h"
#include "gui-win32/win32_ui.h"
#include "gui-win32/window_place.h"

#include <windowsx.h>

namespace zv::win32 {
namespace {

// The port over the window, from its start-up until it closes.
std::unique_ptr<Win32Ui> dialogUi;
// The windows of the user guide and of the log, once opened.
HWND guideWindow = nullptr;
HWND logWindow = nullptr;

// A menu destroyed with its scope.
struct MenuDeleter {
    void operator()(HMENU menu) const { DestroyMenu(menu); }
};
using MenuHandle = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

// An accelerator table destroyed with its scope.
struct AcceleratorDeleter {
    void operator()(HACCEL table) const { DestroyAcceleratorTable(table); }
};
using AcceleratorHandle = std::unique_ptr<std::remove_pointer_t<HACCEL>, AcceleratorDeleter>;

// A rectangle given as x, y, width and height in dialog units, in pixels (left, top, right,
// bottom), the place and the size each converted on their own as the dialog manager does.
RECT Pixels(HWND dialog, RECT units) {
    MapDialogRect(dialog, &units);
    return {units.left, units.top, units.left + units.right, units.top + units.bottom};
}

RECT Pixels(HWND dialog, const DialogRect& units) {
    return Pixels(dialog, RECT{units.x, units.y, units.width, units.height});
}

// The client area at the dialog's text size, in pixels.
SIZE TextSize(HWND dialog) {
    const RECT r = Pixels(dialog, DIALOG_UNITS);
    return {r.right, r.bottom};
}

// The Execution log's place at the text size, in dialog units, from the layout.
DialogRect LogListUnits() {
    for (const DialogControl& control : DialogControls())
        if (control.kind == ControlKind::ListBox) return control.units;
    return {};
}

// The Execution log takes what the client area grew by beyond the text size; the other
// controls stay where they are.
void LayOut(HWND dialog) {
    RECT client{};
    GetClientRect(dialog, &client);
    const SIZE text = TextSize(dialog);
    const RECT list = Pixels(dialog, LogListUnits());
    const LONG wider = std::max<LONG>(0, client.right - text.cx);
    const LONG taller = std::max<LONG>(0, client.bottom - text.cy);
    MoveWindow(GetDlgItem(dialog, IDC_LOG_LIST), list.left, list.top, list.right - list.left + wider,
               list.bottom - list.top + taller, TRUE);
}

// The window's least size: the text size of the client area and the frame and menu bar round it.
POINT LeastWindowSize(HWND dialog) {
    RECT window{};
    RECT client{};
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    const SIZE text = TextSize(dialog);
    return {text.cx + (window.right - window.left) - client.right, text.cy + (window.bottom - window.top) - client.bottom};
}

// Grows the window so that its client area is at least the text size (after the menu bar took
// its part of it, or a kept place that is smaller).
void GrowToTextSize(HWND dialog) {
    RECT window{};
    GetWindowRect(dialog, &window);
    const POINT least = LeastWindowSize(dialog);
    const LONG width = std::max(window.right - window.left, least.x);
    const LONG height = std::max(window.bottom - window.top, least.y);
    if (width != window.right - window.left || height != window.bottom - window.top)
        SetWindowPos(dialog, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The buttons' texts come from the command table, as every front end's do.
void LabelButtons(HWND dialog) {
    for (const Command& command : Commands())
        if (command.buttonText != nullptr) SetDlgItemTextW(dialog, command.id, Widen(command.buttonText).c_str());
}

// Starts a command of a menu as a button press does, after asking for what it runs with (the
// check: the game's data folder).
void StartMenuCommand(HWND dialog, std::uint16_t id) {
    CommandOptions options;
    if (id == IDC_CHECK) {
        Win32FolderChoices choices(dialog);
        options = AskCheckOptions(choices);
    }
    if (!IsBusy()) StartCommand(id, true, options);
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

// Where the context menu opens: at the mouse, or for the keyboard's menu key (no position) at
// the list's top left corner.
POINT MenuPlace(HWND list, LPARAM at) {
    POINT place{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (place.x == -1 && place.y == -1) {
        RECT area{};
        GetWindowRect(list, &area);
        place = {area.left + 8, area.top + 8};
    }
    return place;
}

void OpenLogMenu(HWND dialog, HWND list, LPARAM at) {
    const MenuHandle menu = MakeLogMenu();
    if (!menu) return;
    const POINT place = MenuPlace(list, at);
    const auto chosen = static_cast<std::uint16_t>(
        TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, place.x, place.y, 0, dialog,
                       nullptr));
    if (chosen != 0 && !IsBusy()) StartMenuCommand(dialog, chosen);
}

void ShowLog(HWND dialog) {
    std::vector<std::uint8_t> bytes;
    if (!platform::ReadWholeFile(LOG_FILE_NAME, bytes)) {
        const std::string text = std::string("Cannot read file ") + LOG_FILE_NAME;
        MessageBoxW(dialog, Widen(text).c_str(), L"Zorvalith Error", MB_OK | MB_ICONERROR);
        return;
    }
    ShowTextWindow(dialog, logWindow, Widen(LOG_FILE_NAME), std::string(bytes.begin(), bytes.end()));
}

// Carries a menu item (or its shortcut) out, unless its rule says it cannot run now.
void Choose(HWND dialog, std::uint16_t id) {
    const MenuItem* item = FindMenuItem(id);
    if (item == nullptr || !ItemEnabled(*item, CurrentDialogState())) return;
    if (IsCommandItem(*item)) {
        StartMenuCommand(dialog, id);
        return;
    }
    switch (id) {
        case IDM_OPEN_FOLDER: {
            Win32FolderChoices choices(dialog);
            OpenModFolder(choices);
            break;
        }
        case IDM_OPEN_LOG: ShowLog(dialog); break;
        case IDM_QUIT: SendMessageW(dialog, WM_CLOSE, 0, 0); break;
        case IDM_USER_GUIDE:
            ShowTextWindow(dialog, guideWindow, L"Zorvalith user guide", std::string(UserGuideText()));
            break;
        case IDM_ABOUT:
            MessageBoxW(dialog, Widen(AboutText()).c_str(), Widen(ABOUT_TITLE).c_str(), MB_OK | MB_ICONINFORMATION);
            break;
        default: break;
    }
}

// Whether a menu is one of the window's menu bar.
bool IsMenuOfBar(HWND dialog, HMENU menu) {
    const HMENU bar = GetMenu(dialog);
    for (int i = 0; bar != nullptr && i < GetMenuItemCount(bar); ++i)
        if (GetSubMenu(bar, i) == menu) return true;
    return false;
}

bool IsButton(std::uint16_t id) {
    const Command* command = FindCommand(id);
    return command != nullptr && command->buttonText != nullptr;
}

void InitWindow(HWND dialog) {
    LabelButtons(dialog);
    SetClassLongPtrW(dialog, GCLP_HICON,
                     reinterpret_cast<LONG_PTR>(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP))));
    SetMenu(dialog, MakeMenuBar());  // destroyed with the window
    GrowToTextSize(dialog);
    LayOut(dialog);
}

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM first, LPARAM second) {
    switch (message) {
        case WM_INITDIALOG:
            InitWindow(dialog);
            dialogUi = std::make_unique<Win32Ui>(dialog);
            InitDialog(*dialogUi);
            return TRUE;  // the focus goes to the first tab stop
        case WM_COMMAND: {
            // Enter and Escape come as IDOK and IDCANCEL: not handled, so they do nothing.
            const auto id = static_cast<std::uint16_t>(LOWORD(first));
            if (IsButton(id)) {
                PressButton(id);
                return TRUE;
            }
            if (HIWORD(first) > 1 || FindMenuItem(id) == nullptr) return FALSE;  // not a menu item or shortcut
            Choose(dialog, id);
            return TRUE;
        }
        case WM_INITMENUPOPUP:
            // The bar's menus follow their items' rules; the context menu was made by the busy mark.
            if (IsMenuOfBar(dialog, reinterpret_cast<HMENU>(first)))
                ApplyItemStates(reinterpret_cast<HMENU>(first), CurrentDialogState());
            return TRUE;
        case WM_CONTEXTMENU:
            if (reinterpret_cast<HWND>(first) != GetDlgItem(dialog, IDC_LOG_LIST)) return FALSE;
            OpenLogMenu(dialog, reinterpret_cast<HWND>(first), second);
            return TRUE;
        case WM_SIZE:
            LayOut(dialog);
            return TRUE;
        case WM_DPICHANGED: {
            // Moved to a screen of another scale: the system scales the dialog's font and controls
            // (per-monitor awareness, version 2); the window takes the size it suggests.
            const RECT* suggested = reinterpret_cast<const RECT*>(second);
            SetWindowPos(dialog, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            LayOut(dialog);
            return TRUE;
        }
        case WM_GETMINMAXINFO: {
            auto* limits = reinterpret_cast<MINMAXINFO*>(second);
            limits->ptMinTrackSize = LeastWindowSize(dialog);
            return TRUE;
        }
        case WM_UI_CALL:
            Win32Ui::RunSentCall(second);
            return TRUE;
        case WM_CLOSE:
            if (CanClose()) {
                KeepWindowPlace(dialog);
                DestroyWindow(dialog);
            }
            return TRUE;
        case WM_DESTROY:
            PostQuitMessage(0);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void RunMainDialog(HINSTANCE instance) {
    const HWND dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDialogProc, 0);
    if (dialog == nullptr) return;
    if (RestoreWindowPlace(dialog))
        GrowToTextSize(dialog);
    else
        ShowWindow(dialog, SW_SHOWNORMAL);
    const AcceleratorHandle shortcuts(MakeAccelerators());
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        const bool ours = message.hwnd == dialog || IsChild(dialog, message.hwnd);
        if (ours && shortcuts && TranslateAcceleratorW(dialog, shortcuts.get(), &message)) continue;
        if (IsDialogMessageW(dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    SetUi(nullptr);
    dialogUi.reset();
}

}  // namespace zv::win32
