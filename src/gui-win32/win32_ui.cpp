#include "gui-win32/win32_ui.h"

#include <type_traits>
#include <utility>

#include "gui-win32/file_dialog.h"
#include "gui-win32/resource.h"
#include "gui-win32/wide_text.h"

namespace zv::win32 {
namespace {

// The dialog's caption, before the progress.
constexpr const wchar_t* CAPTION = L"Zorvalith";

}  // namespace

Win32Ui::Win32Ui(HWND dialog, FileAsker askFile)
    : dialog_(dialog),
      list_(GetDlgItem(dialog, IDC_LOG_LIST)),
      thread_(GetWindowThreadProcessId(dialog, nullptr)),
      askFile_(askFile ? std::move(askFile) : FileAsker(AskFileWithDialog)) {}

template <class F>
auto Win32Ui::Call(F f) {
    using Result = std::invoke_result_t<F&>;
    if (GetCurrentThreadId() == thread_) return f();
    if constexpr (std::is_void_v<Result>) {
        std::function<void()> call = [&f] { f(); };
        SendMessageW(dialog_, WM_UI_CALL, 0, reinterpret_cast<LPARAM>(&call));
    } else {
        Result result{};
        std::function<void()> call = [&f, &result] { result = f(); };
        SendMessageW(dialog_, WM_UI_CALL, 0, reinterpret_cast<LPARAM>(&call));
        return result;
    }
}

void Win32Ui::RunSentCall(LPARAM call) { (*reinterpret_cast<std::function<void()>*>(call))(); }

int Win32Ui::LineWidth(const std::wstring& line) const {
    const HDC dc = GetDC(list_);
    if (dc == nullptr) return 0;
    const HGDIOBJ before = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list_, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
    SelectObject(dc, before);
    ReleaseDC(list_, dc);
    // The list draws each line a few pixels in from its left edge.
    return size.cx + 2 * GetSystemMetrics(SM_CXBORDER) + 4;
}

void Win32Ui::ApplyScrollWidth() {
    SendMessageW(list_, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(scrollsSideways_ ? widest_ : 0), 0);
}

void Win32Ui::AddListLine(std::string_view text) {
    const std::wstring line = Widen(text);
    Call([this, &line] {
        SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        const int width = LineWidth(line);
        if (width <= widest_) return;
        widest_ = width;
        if (scrollsSideways_) ApplyScrollWidth();
    });
}

int Win32Ui::ListLineCount() {
    const LRESULT count = SendMessageW(list_, LB_GETCOUNT, 0, 0);
    return count < 0 ? 0 : static_cast<int>(count);
}

void Win32Ui::ClearList() {
    Call([this] {
        SendMessageW(list_, LB_RESETCONTENT, 0, 0);
        widest_ = 0;
        ApplyScrollWidth();
    });
}

void Win32Ui::SetListHorizontalExtent(int pixels) {
    Call([this, pixels] {
        scrollsSideways_ = pixels > 0;
        ApplyScrollWidth();
    });
}

void Win32Ui::SetListTopLine(int line) {
    if (line >= 0) SendMessageW(list_, LB_SETTOPINDEX, static_cast<WPARAM>(line), 0);
}

void Win32Ui::EnableButton(std::uint16_t id, bool enabled) {
    const std::uint16_t ids[] = {id};
    EnableButtons(ids, enabled);
}

void Win32Ui::EnableButtons(std::span<const std::uint16_t> ids, bool enabled) {
    Call([this, ids, enabled] {
        if (!enabled) {
            const HWND focus = GetFocus();
            if (focus != nullptr && GetParent(focus) == dialog_) focusBeforeDisabling_ = focus;
        }
        for (const std::uint16_t id : ids)
            if (const HWND button = GetDlgItem(dialog_, id)) EnableWindow(button, enabled ? TRUE : FALSE);
        if (enabled && focusBeforeDisabling_ != nullptr) {
            // A disabled control loses the focus; the dialog's own move of it keeps the default
            // button and the tab order right.
            if (GetFocus() == nullptr && IsWindowEnabled(focusBeforeDisabling_))
                SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focusBeforeDisabling_), TRUE);
            focusBeforeDisabling_ = nullptr;
        }
    });
}

int Win32Ui::ShowMessageBox(unsigned type, const std::string& text, const std::string& title) {
    return Call([this, type, &text, &title] {
        // Before the dialog is shown (a fatal error at start-up, the start-up question) the box
        // stands alone, centred on the screen.
        const HWND owner = IsWindowVisible(dialog_) ? dialog_ : nullptr;
        const int answer = MessageBoxW(owner, Widen(text).c_str(), Widen(title).c_str(), type | MB_SETFOREGROUND);
        // Only the buttons that the types offer can answer; a box that could not be shown
        // answers as its cancelling button.
        if (answer == 0) return (type & MB_BUTTONS_MASK) == MB_YESNO ? IDNO : IDOK;
        return answer;
    });
}

std::optional<std::string> Win32Ui::AskFile(const FileDialogRequest& request) {
    return Call([this, &request] { return askFile_(dialog_, request); });
}

void Win32Ui::SetTitle(const std::wstring& title) {
    Call([this, &title] { SetWindowTextW(dialog_, title.c_str()); });
}

void Win32Ui::ShowProgress(const std::string& text) { SetTitle(std::wstring(CAPTION) + L" - " + Widen(text)); }

void Win32Ui::EndProgress() { SetTitle(CAPTION); }

}  // namespace zv::win32
