#include "gui_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include "app/main_dialog.h"
#include "log/message_log.h"
#include "gui/log_list.h"

namespace zv::gui::test {

std::optional<std::string> FakeFiles::Ask(const FileDialogRequest& request) {
    // Stays false after one call from another thread, so a test can check it once at the end.
    askedOnGuiThread = askedOnGuiThread && QThread::currentThread() == qApp->thread();
    requests.push_back(request);
    // Runs before the queue is looked at, so the action can still add the reply to this very
    // question.
    if (whileAsked) whileAsked();
    if (replies.empty()) return std::nullopt;
    auto reply = replies.front();
    replies.pop_front();
    return reply;
}

BoxAnswerer::BoxAnswerer(std::function<void(QMessageBox&)> answer) : answer_(std::move(answer)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // A modal box runs its own event loop, in which this timer keeps firing although the code
        // that opened the box is blocked.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        seen.push_back(Describe(*box));
        answer_(*box);
    });
    timer_.start(5);
}

SeenBox Describe(const QMessageBox& box) {
    SeenBox seen;
    seen.title = box.windowTitle();
    seen.text = box.text();
    seen.icon = box.icon();
    // Qt marks a shortcut letter with an ampersand; without it, tests can compare plain texts such
    // as Yes.
    if (box.defaultButton() != nullptr) seen.defaultButton = box.defaultButton()->text().remove(u'&');
    for (QAbstractButton* button : box.buttons()) seen.buttons << button->text().remove(u'&');
    seen.owner = box.parentWidget();
    return seen;
}

GuiTest::GuiTest()
    : ui(window, [this](QWidget*, const FileDialogRequest& request) { return files.Ask(request); }) {
    dir.MakeModFolders();
}

GuiTest::~GuiTest() {
    // A running operation still calls the Ui, so it has to end before the Ui is unset and the
    // members are destroyed.
    WaitForIdle();
    SetUi(nullptr);
}

void GuiTest::StartDialog() {
    InitDialog(ui);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
}

void GuiTest::WaitForIdle() {
    // The worker waits for the GUI thread at every step, so the event loop must run meanwhile.
    EXPECT_TRUE(QTest::qWaitFor([] { return !IsBusy(); }, 20000));
}

std::vector<std::string> GuiTest::ListLines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < window.List().count(); ++i) lines.push_back(window.List().item(i)->text().toStdString());
    return lines;
}

bool GuiTest::AllButtonsEnabled(bool enabled) const {
    // Relies on the button ids being consecutive from the first to the last.
    for (std::uint16_t id = IDC_TEMPLATE; id <= IDC_BSA; ++id)
        if (window.Button(id)->isEnabled() != enabled) return false;
    return true;
}

}  // namespace zv::gui::test
