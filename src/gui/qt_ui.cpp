#include "gui/qt_ui.h"

#include <QPushButton>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include "app/dialog_layout.h"
#include "gui/dialog_window.h"
#include "gui/file_dialog.h"
#include "gui/gui_thread.h"
#include "gui/log_list.h"
#include "gui/message_box.h"

namespace zv::gui {

QtUi::QtUi(DialogWindow& window, FileAsker askFile)
    : window_(window), askFile_(askFile ? std::move(askFile) : FileAsker(AskFileWithDialog)) {}

bool QtUi::OnGuiThread() const { return QThread::currentThread() == window_.thread(); }

template <class Change>
void QtUi::Queue(Change change, bool line) {
    bool post = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        change(queued_);
        post = !applyPosted_;
        applyPosted_ = true;
    }
    if (!post) return;
    // A batch of lines waits until the last batch is LINE_BATCH_INTERVAL old.
    const auto sinceLast = Clock::now() - Clock::time_point(Clock::duration(lastApplied_.load()));
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(LINE_BATCH_INTERVAL - sinceLast);
    if (!line || wait.count() <= 0) {
        QMetaObject::invokeMethod(&window_, [this] { ApplyQueued(); }, Qt::QueuedConnection);
        return;
    }
    // The timer starts on the GUI thread, which owns the window.
    QMetaObject::invokeMethod(
        &window_, [this, wait] { QTimer::singleShot(wait, &window_, [this] { ApplyQueued(); }); },
        Qt::QueuedConnection);
}

template <class F>
auto QtUi::Call(F f) {
    return CallOnThreadOf(window_, [this, &f] {
        ApplyQueued();
        struct Recount {
            QtUi& ui;
            ~Recount() { ui.lines_ = ui.window_.List().count(); }
        } recount{*this};
        return f();
    });
}

void QtUi::ApplyQueued() {
    Queued batch;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        batch = std::move(queued_);
        queued_ = Queued{};
        applyPosted_ = false;
    }
    if (!batch.lines.empty()) lastApplied_ = Clock::now().time_since_epoch().count();
    LogList& list = window_.List();
    if (batch.clear) list.ClearLines();
    if (!batch.lines.empty()) list.AddLines(QStringList(batch.lines.begin(), batch.lines.end()));
    if (batch.extent) list.SetHorizontalExtent(*batch.extent);
    if (batch.topLine) list.SetTopLine(*batch.topLine);
    if (batch.title) window_.setWindowTitle(*batch.title);
    for (const std::uint16_t id : batch.disabled) SetButtonEnabled(id, false);
    if (!batch.disabled.empty()) window_.SetMenuBusy(true);
}

void QtUi::SetButtonEnabled(std::uint16_t id, bool enabled) {
    if (QPushButton* button = window_.Button(id)) button->setEnabled(enabled);
}

void QtUi::AddListLine(std::string_view text) {
    QString line = QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
    if (OnGuiThread()) {
        Call([this, &line] { window_.List().AddLine(line); });
        return;
    }
    Queue([&line](Queued& q) { q.lines.push_back(std::move(line)); }, true);
    ++lines_;
}

int QtUi::ListLineCount() {
    if (OnGuiThread()) return Call([this] { return window_.List().count(); });
    return lines_;
}

void QtUi::ClearList() {
    if (OnGuiThread()) {
        Call([this] { window_.List().ClearLines(); });
        return;
    }
    // What was queued for the list before goes with it; the extent stays the list's own.
    Queue([](Queued& q) {
        q.clear = true;
        q.lines.clear();
        q.topLine.reset();
    });
    lines_ = 0;
}

void QtUi::SetListHorizontalExtent(int pixels) {
    if (OnGuiThread()) {
        Call([this, pixels] { window_.List().SetHorizontalExtent(pixels); });
        return;
    }
    Queue([pixels](Queued& q) { q.extent = pixels; });
}

void QtUi::SetListTopLine(int line) {
    if (OnGuiThread()) {
        Call([this, line] { window_.List().SetTopLine(line); });
        return;
    }
    Queue([line](Queued& q) { q.topLine = line; }, true);
}

void QtUi::EnableButton(std::uint16_t id, bool enabled) {
    // A command's buttons go off without waiting for the GUI thread (which may be painting); they
    // come back on with a call that waits, so that they are on again once the command is over.
    if (!enabled && !OnGuiThread()) {
        Queue([id](Queued& q) { q.disabled.push_back(id); });
        return;
    }
    Call([this, id, enabled] {
        SetButtonEnabled(id, enabled);
        window_.SetMenuBusy(!enabled);
    });
}

void QtUi::EnableButtons(std::span<const std::uint16_t> ids, bool enabled) {
    if (!enabled && !OnGuiThread()) {
        Queue([ids](Queued& q) { q.disabled.insert(q.disabled.end(), ids.begin(), ids.end()); });
        return;
    }
    Call([this, ids, enabled] {
        for (const std::uint16_t id : ids) SetButtonEnabled(id, enabled);
        window_.SetMenuBusy(!enabled);
    });
}

int QtUi::ShowMessageBox(unsigned type, const std::string& text, const std::string& title) {
    return Call([this, type, &text, &title] {
        // Before the dialog is shown (a fatal error at start-up) the box stands alone, centred on
        // the screen; over a hidden owner, which has no place yet, it opens in the screen's corner.
        QWidget* owner = window_.isVisible() ? &window_ : nullptr;
        return RunMessageBox(owner, type, text, title);
    });
}

std::optional<std::string> QtUi::AskFile(const FileDialogRequest& request) {
    return Call([this, &request] { return askFile_(&window_, request); });
}

void QtUi::SetTitle(QString title) {
    if (OnGuiThread()) {
        Call([this, &title] { window_.setWindowTitle(title); });
        return;
    }
    Queue([&title](Queued& q) { q.title = std::move(title); });
}

void QtUi::ShowProgress(const std::string& text) {
    SetTitle(QString::fromLatin1(DIALOG_CAPTION) + QStringLiteral(" - ") + QString::fromLocal8Bit(text.c_str()));
}

void QtUi::EndProgress() { SetTitle(QString::fromLatin1(DIALOG_CAPTION)); }

}  // namespace zv::gui
