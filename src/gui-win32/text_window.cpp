#include "gui-win32/text_window.h"

#include "gui-win32/resource.h"
#include "gui-win32/wide_text.h"

namespace zv::win32 {
namespace {

constexpr const wchar_t* CLASS_NAME = L"ZorvalithText";
constexpr int TEXT_ID = 100;

// The screen's pixels per inch (LOGPIXELSX or LOGPIXELSY).
int ScreenDpi(int which) {
    const HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, which) : 96;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// The window's fixed-width font, made once for the process at the screen's resolution.
HFONT TextFont() {
    static const HFONT font = [] {
        return CreateFontW(-MulDiv(9, ScreenDpi(LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, FIXED_PITCH | FF_MODERN,
                           L"Consolas");
    }();
    return font;
}

LRESULT CALLBACK TextWindowProc(HWND window, UINT message, WPARAM first, LPARAM second) {
    switch (message) {
        case WM_CREATE: {
            const HWND text = CreateWindowExW(
                WS_EX_CLIENTEDGE, L"EDIT", L"",
                WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
                    ES_AUTOHSCROLL,
                0, 0, 0, 0, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(TEXT_ID)),
                GetModuleHandleW(nullptr), nullptr);
            if (text == nullptr) return -1;
            SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(TextFont()), FALSE);
            SendMessageW(text, EM_SETLIMITTEXT, 0, 0);  // as long as the text is
            return 0;
        }
        case WM_SIZE:
            MoveWindow(GetDlgItem(window, TEXT_ID), 0, 0, LOWORD(second), HIWORD(second), TRUE);
            return 0;
        case WM_SETFOCUS:
            SetFocus(GetDlgItem(window, TEXT_ID));
            return 0;
        default:
            return DefWindowProcW(window, message, first, second);
    }
}

bool RegisterTextClass() {
    static const bool registered = [] {
        WNDCLASSEXW type{};
        type.cbSize = sizeof(type);
        type.lpfnWndProc = TextWindowProc;
        type.hInstance = GetModuleHandleW(nullptr);
        type.hIcon = LoadIconW(type.hInstance, MAKEINTRESOURCEW(IDI_APP));
        type.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow, IDC_ARROW
        type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        type.lpszClassName = CLASS_NAME;
        return RegisterClassExW(&type) != 0;
    }();
    return registered;
}

// The text with CR LF line ends, as the edit control breaks lines.
std::wstring WithCrLf(const std::string& text) {
    std::string lines;
    lines.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\r') continue;
        if (c == '\n') lines += '\r';
        lines += c;
    }
    return Widen(lines);
}

}  // namespace

void ShowTextWindow(HWND owner, HWND& window, const std::wstring& title, const std::string& text) {
    if (window == nullptr || !IsWindow(window)) {
        if (!RegisterTextClass()) return;
        window = CreateWindowExW(0, CLASS_NAME, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                 MulDiv(720, ScreenDpi(LOGPIXELSX), 96), MulDiv(560, ScreenDpi(LOGPIXELSY), 96), owner,
                                 nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        if (window == nullptr) return;
    }
    SetWindowTextW(window, title.c_str());
    SetDlgItemTextW(window, TEXT_ID, WithCrLf(text).c_str());
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window);
}

}  // namespace zv::win32
