#pragma once
// The Ui port over the dialog's widgets. The worker calls it from its own thread; every call
// runs on the GUI thread and the caller waits for it, so the GUI thread must never wait for
// the worker (it keeps running its event loop while an operation runs).

#include <functional>
#include <optional>
#include <string>

#include "log/ui.h"

class QWidget;

namespace zv::gui {

class DialogWindow;

// Asks for a file over a parent window: the chosen path, or nothing when cancelled.
using FileAsker = std::function<std::optional<std::string>(QWidget* parent, const FileDialogRequest&)>;

class QtUi final : public Ui {
public:
    // A port over window; file questions go to askFile (the real file dialog by default).
    explicit QtUi(DialogWindow& window, FileAsker askFile = {});

    void AddListLine(std::string_view text) override;
    int ListLineCount() override;
    void ClearList() override;
    void SetListHorizontalExtent(int pixels) override;
    void SetListTopLine(int line) override;
    void EnableButton(std::uint16_t id, bool enabled) override;
    int ShowMessageBox(unsigned type, const std::string& text, const std::string& title) override;
    std::optional<std::string> AskFile(const FileDialogRequest& request) override;

private:
    DialogWindow& window_;
    FileAsker askFile_;
};

}  // namespace zv::gui
