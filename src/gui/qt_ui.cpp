#include "gui/qt_ui.h"

#include <QPushButton>

#include "gui/dialog_window.h"
#include "gui/file_dialog.h"
#include "gui/gui_thread.h"
#include "gui/log_list.h"
#include "gui/message_box.h"

namespace zv::gui {

QtUi::QtUi(DialogWindow& window, FileAsker askFile)
    : window_(window), askFile_(askFile ? std::move(askFile) : FileAsker(AskFileWithDialog)) {}

void QtUi::AddListLine(std::string_view text) {
    const QString line = QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
    CallOnThreadOf(window_, [this, &line] { window_.List().addItem(line); });
}

int QtUi::ListLineCount() {
    return CallOnThreadOf(window_, [this] { return window_.List().count(); });
}

void QtUi::ClearList() {
    CallOnThreadOf(window_, [this] { window_.List().clear(); });
}

void QtUi::SetListHorizontalExtent(int pixels) {
    CallOnThreadOf(window_, [this, pixels] { window_.List().SetHorizontalExtent(pixels); });
}

void QtUi::SetListTopLine(int line) {
    CallOnThreadOf(window_, [this, line] { window_.List().SetTopLine(line); });
}

void QtUi::EnableButton(std::uint16_t id, bool enabled) {
    CallOnThreadOf(window_, [this, id, enabled] {
        if (QPushButton* button = window_.Button(id)) button->setEnabled(enabled);
    });
}

int QtUi::ShowMessageBox(unsigned type, const std::string& text, const std::string& title) {
    return CallOnThreadOf(window_, [this, type, &text, &title] {
        // Before the dialog is shown (a fatal error at start-up) the box stands alone, centred on
        // the screen; over a hidden owner, which has no place yet, it opens in the screen's corner.
        QWidget* owner = window_.isVisible() ? &window_ : nullptr;
        return RunMessageBox(owner, type, text, title);
    });
}

std::optional<std::string> QtUi::AskFile(const FileDialogRequest& request) {
    return CallOnThreadOf(window_, [this, &request] { return askFile_(&window_, request); });
}

}  // namespace zv::gui
