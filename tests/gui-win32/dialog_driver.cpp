// dialog_driver REPORT_PATH: drives a running zorvalith.exe as a user would, from another
// process, for scripts/test-windows. Finds the main window, checks that its client area is the
// dialog's 268 x 209 dialog units with every control where its dialog units put it and a menu
// bar above them, prints the Execution log's lines, makes the window larger (the log grows with
// it) and smaller than it may be (it stops at the dialog's size), presses "Create resource usage
// report", answers the Save dialog with REPORT_PATH, waits until the command is over, prints the
// lines again and closes the window. Exit code 0 when every step worked; each failure is named
// on stderr.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <io.h>

#include "platform/windows_api.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int REPORT_BUTTON = 1002;
constexpr int LOG_LIST = 1008;
constexpr RECT DIALOG_UNITS = {0, 0, 268, 209};
// The dialog's controls in creation order (x, y, width, height in dialog units).
constexpr RECT CONTROL_UNITS[] = {
    {12, 12, 114, 18}, {12, 36, 114, 18}, {144, 12, 114, 18}, {144, 36, 114, 18}, {144, 60, 114, 18},
    {6, 0, 126, 60},   {138, 0, 126, 84}, {6, 75, 48, 8},     {6, 87, 258, 120},
};
constexpr auto STEP_TIMEOUT = std::chrono::seconds(60);

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
    return bytes;
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "dialog_driver: %s\n", what.c_str());
    std::exit(1);
}

// Polls until found() gives a window (or true), for at most STEP_TIMEOUT; fails naming the step.
template <class F>
auto WaitFor(const char* step, F found) {
    const Clock::time_point end = Clock::now() + STEP_TIMEOUT;
    for (;;) {
        if (auto result = found()) return result;
        if (Clock::now() > end) Fail(std::string("timed out waiting for ") + step);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// A visible dialog box of the process other than the main window: the file dialog.
HWND FindOtherDialog(HWND main) {
    struct Search {
        HWND main;
        DWORD process;
        HWND found;
    } search{main, 0, nullptr};
    GetWindowThreadProcessId(main, &search.process);
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* s = reinterpret_cast<Search*>(parameter);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (window != s->main && process == s->process && IsWindowVisible(window) && ClassOf(window) == L"#32770") {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The file dialog's name field: the edit control of its file name box (edt1, or the edit inside
// the combo box cmb13), else its first visible edit control.
HWND FindNameField(HWND dialog) {
    if (HWND edit = GetDlgItem(dialog, 0x480)) return edit;
    if (HWND combo = GetDlgItem(dialog, 0x47c))
        if (HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr)) return edit;
    struct Search {
        HWND found;
    } search{nullptr};
    EnumChildWindows(
        dialog,
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* s = reinterpret_cast<Search*>(parameter);
            if (IsWindowVisible(window) && ClassOf(window) == L"Edit") {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<std::wstring> ListLines(HWND list) {
    std::vector<std::wstring> lines;
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::wstring line(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line.data()));
        line.resize(static_cast<std::size_t>(length > 0 ? length : 0));
        lines.push_back(line);
    }
    return lines;
}

void PrintLines(const char* heading, HWND list) {
    std::printf("== %s\n", heading);
    for (const std::wstring& line : ListLines(list)) std::printf("%s\n", Utf8(line).c_str());
    std::fflush(stdout);
}

// A hidden dialog of this process in the main dialog's font (8 point "MS Shell Dlg"), whose
// dialog units are the system's for that font: MapDialogRect works only in the dialog's own
// process.
class ProbeDialog {
public:
    ProbeDialog() {
        std::vector<WORD> t;
        auto dword = [&t](DWORD v) {
            t.push_back(LOWORD(v));
            t.push_back(HIWORD(v));
        };
        t.push_back(1);       // version of the extended template
        t.push_back(0xFFFF);  // its signature
        dword(0);             // help id
        dword(0);             // extended style
        dword(WS_POPUP | DS_SHELLFONT);
        t.insert(t.end(), {0, 0, 0, 10, 10});  // no controls; x, y, width, height
        t.insert(t.end(), {0, 0, 0});          // no menu, the dialog class, no title
        t.insert(t.end(), {8, 400});           // points, weight
        t.push_back(MAKEWORD(0, 1));           // not italic, character set 1
        for (const wchar_t c : std::wstring(L"MS Shell Dlg")) t.push_back(static_cast<WORD>(c));
        t.push_back(0);
        window_ = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(t.data()),
                                             nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
        if (window_ == nullptr) Fail("cannot make a dialog in the main dialog's font");
    }
    ~ProbeDialog() { DestroyWindow(window_); }
    ProbeDialog(const ProbeDialog&) = delete;
    ProbeDialog& operator=(const ProbeDialog&) = delete;

    // A rectangle (x, y, width, height) in dialog units, in pixels (left, top, right, bottom):
    // the place and the size each converted on their own, as the dialog manager places controls.
    RECT Pixels(const RECT& units) const {
        RECT r = units;
        MapDialogRect(window_, &r);
        return {r.left, r.top, r.left + r.right, r.top + r.bottom};
    }

private:
    HWND window_ = nullptr;
};

std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

// The main window's client area and each control's place against the dialog's dialog units.
void CheckGeometry(HWND main) {
    const ProbeDialog probe;
    RECT client{};
    GetClientRect(main, &client);
    const RECT expected = probe.Pixels(DIALOG_UNITS);
    std::printf("== client area %s, 268x209 dialog units are %s\n", Text(client).c_str(), Text(expected).c_str());
    if (Text(client) != Text(expected)) Fail("the window's client area is not the dialog's 268 x 209 dialog units");
    std::vector<HWND> controls;
    for (HWND child = GetWindow(main, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        controls.push_back(child);
    if (controls.size() != std::size(CONTROL_UNITS)) Fail("the window has " + std::to_string(controls.size()) + " controls");
    for (std::size_t i = 0; i < controls.size(); ++i) {
        RECT place{};
        GetWindowRect(controls[i], &place);
        MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&place), 2);
        const RECT want = probe.Pixels(CONTROL_UNITS[i]);
        if (Text(place) != Text(want))
            Fail("control " + std::to_string(i + 1) + " is at " + Text(place) + ", its dialog units give " + Text(want));
    }
    std::printf("== the %zu controls are where their dialog units put them\n", controls.size());
}

RECT WindowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// The window carries a menu bar (its menus are the process's own: wine does not show them to
// another process).
void CheckMenuBar(HWND main) {
    if (GetMenu(main) == nullptr) Fail("the main window has no menu bar");
    std::printf("== the window has a menu bar\n");
}

// Larger, the Execution log takes all that the window grew by; smaller than the dialog's size,
// the window stops there; then back as it was.
void CheckResizing(HWND main, HWND list) {
    const RECT window = WindowRect(main);
    const RECT listBefore = WindowRect(list);
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    SetWindowPos(main, nullptr, 0, 0, width + 120, height + 90, SWP_NOMOVE | SWP_NOZORDER);
    const RECT grown = WindowRect(list);
    if (grown.right - grown.left != listBefore.right - listBefore.left + 120 ||
        grown.bottom - grown.top != listBefore.bottom - listBefore.top + 90)
        Fail("the Execution log did not grow with the window: " + Text(listBefore) + " became " + Text(grown));
    SetWindowPos(main, nullptr, 0, 0, width / 2, height / 2, SWP_NOMOVE | SWP_NOZORDER);
    const RECT shrunk = WindowRect(main);
    if (shrunk.right - shrunk.left != width || shrunk.bottom - shrunk.top != height)
        Fail("the window shrank below the dialog's size, to " + Text(shrunk));
    SetWindowPos(main, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    std::printf("== the window grows with its Execution log and shrinks no smaller than the dialog\n");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc != 2) Fail("usage: dialog_driver REPORT_PATH");
    const std::wstring reportPath = argv[1];

    const HWND main = WaitFor("the main window", [] { return FindWindowW(L"#32770", L"Zorvalith"); });
    const HWND list = GetDlgItem(main, LOG_LIST);
    const HWND button = GetDlgItem(main, REPORT_BUTTON);
    if (list == nullptr || button == nullptr) Fail("the main window has no Execution log or report button");
    // The start-up lines are written before the window shows; wait for all ten all the same.
    WaitFor("the start-up lines", [list] { return SendMessageW(list, LB_GETCOUNT, 0, 0) >= 10; });
    CheckGeometry(main);
    CheckMenuBar(main);
    CheckResizing(main, list);
    PrintLines("start-up", list);

    PostMessageW(button, BM_CLICK, 0, 0);
    const HWND save = WaitFor("the Save dialog", [main] { return FindOtherDialog(main); });
    const HWND name = WaitFor("the Save dialog's name field", [save] { return FindNameField(save); });
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(reportPath.c_str()));
    PostMessageW(save, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(save, IDOK)));
    WaitFor("the Save dialog to close", [save] { return !IsWindow(save); });
    // The worker turns the buttons back on as its last step.
    WaitFor("the command's end", [button] { return IsWindowEnabled(button) != FALSE; });
    PrintLines("after the report", list);

    PostMessageW(main, WM_CLOSE, 0, 0);
    WaitFor("the window to close", [main] { return !IsWindow(main); });
    std::printf("== closed\n");
    return 0;
}
