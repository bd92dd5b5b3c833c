#pragma once
// The Ui port over the dialog's window. The worker calls it from its own thread: list lines,
// the list's view and the buttons go to the controls as window messages sent to them, and every
// other call (boxes, file dialogs, the title) is sent to the dialog as one WM_UI_CALL that its
// thread runs; both wait until the dialog's thread has handled them, so that thread must never
// wait for the worker (it keeps running its message loop while an operation runs).

#include <functional>
#include <optional>
#include <string>

#include "log/ui.h"
#include "gui-win32/windows_ui.h"

namespace zv::win32 {

// The message that carries a call from the worker to the dialog's thread; its second
// parameter points at a std::function<void()>.
inline constexpr UINT WM_UI_CALL = WM_APP + 1;

// Asks for a file over an owner window: the chosen path, or nothing when cancelled.
using FileAsker = std::function<std::optional<std::string>(HWND owner, const FileDialogRequest&)>;

class Win32Ui final : public Ui {
public:
    // A port over the dialog; file questions go to askFile (the common dialogs by default).
    explicit Win32Ui(HWND dialog, FileAsker askFile = {});

    // The line goes to the list; once an extent is set, the lines scroll sideways as far as the
    // widest of them, so that the sideways bar shows only when a line is wider than the list.
    void AddListLine(std::string_view text) override;
    int ListLineCount() override;
    void ClearList() override;
    void SetListHorizontalExtent(int pixels) override;
    void SetListTopLine(int line) override;
    void EnableButton(std::uint16_t id, bool enabled) override;
    // All buttons in one call to the dialog's thread; the focus that a disabled button lost
    // comes back to it when the buttons come back on.
    void EnableButtons(std::span<const std::uint16_t> ids, bool enabled) override;
    int ShowMessageBox(unsigned type, const std::string& text, const std::string& title) override;
    std::optional<std::string> AskFile(const FileDialogRequest& request) override;
    // The progress goes into the window's title, after the dialog's caption.
    void ShowProgress(const std::string& text) override;
    void EndProgress() override;
    // The window has the menu bar, so messages may name its items.
    bool OffersMenuBar() const override { return true; }

    // Runs the call that a WM_UI_CALL carries; for the dialog procedure.
    static void RunSentCall(LPARAM call);

private:
    // Runs f on the dialog's thread and returns its result once it has run there.
    template <class F>
    auto Call(F f);
    void SetTitle(const std::wstring& title);
    // The width of a line in the list's font, in pixels; dialog's thread.
    int LineWidth(const std::wstring& line) const;
    // Sets the list's scroll width from the widest line; dialog's thread.
    void ApplyScrollWidth();

    HWND dialog_;
    HWND list_;
    DWORD thread_;  // the dialog's thread
    FileAsker askFile_;
    // Dialog's thread only: the focus before the buttons went off; whether sideways scrolling was
    // asked for; the widest line since the list was last emptied.
    HWND focusBeforeDisabling_ = nullptr;
    bool scrollsSideways_ = false;
    int widest_ = 0;
};

}  // namespace zv::win32
