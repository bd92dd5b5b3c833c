// dialog_bench: presses one command button of the main dialog on the offscreen platform and
// waits for the command to end, for the benchmark's comparison with the command line.
//
//   dialog_bench -C DIR bsa FILE | -C DIR delete
//
// The button is pressed once the window has been painted, as a user presses it. With
// ZV_BENCH_LAUNCHED set to the moment the program was started (seconds of the monotonic clock),
// the first line is "start-up S": the seconds from that moment to the press, the dialog's own
// start, paid once however many commands follow.

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "app/commands.h"
#include "app/main_dialog.h"
#include "gui/dialog_window.h"
#include "gui/log_list.h"
#include "gui/qt_ui.h"
#include "log/message_log.h"
#include "platform/fs.h"
#include "tables/tables.h"

namespace {

// The dialog's port with the deletion question answered yes and the file chosen in advance.
class AnsweringUi final : public zv::Ui {
public:
    explicit AnsweringUi(zv::gui::QtUi& inner) : inner_(inner) {}
    void AddListLine(std::string_view text) override { inner_.AddListLine(text); }
    int ListLineCount() override { return inner_.ListLineCount(); }
    void ClearList() override { inner_.ClearList(); }
    void SetListHorizontalExtent(int pixels) override { inner_.SetListHorizontalExtent(pixels); }
    void SetListTopLine(int line) override { inner_.SetListTopLine(line); }
    void EnableButton(std::uint16_t id, bool enabled) override { inner_.EnableButton(id, enabled); }
    void EnableButtons(std::span<const std::uint16_t> ids, bool enabled) override {
        inner_.EnableButtons(ids, enabled);
    }
    int ShowMessageBox(unsigned type, const std::string& text, const std::string& title) override {
        if ((type & zv::MB_BUTTONS_MASK) == zv::MB_YESNO) return zv::IDYES;
        std::fprintf(stderr, "%s\n", text.c_str());
        return inner_.ShowMessageBox(type, text, title);
    }
    std::optional<std::string> AskFile(const zv::FileDialogRequest& request) override {
        return inner_.AskFile(request);
    }

private:
    zv::gui::QtUi& inner_;
};

// Ends a loop at the first paint of the object it watches.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(QEventLoop& loop) : loop_(loop) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) loop_.quit();  // once this paint is done
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& loop_;
};

// Shows the window and returns once it has been painted (or after five seconds without a paint).
void ShowPainted(QWidget& window) {
    QEventLoop loop;
    FirstPaint watch(loop);
    window.installEventFilter(&watch);
    window.show();
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    window.removeEventFilter(&watch);
}

// Seconds since the moment in ZV_BENCH_LAUNCHED, or nothing without it.
std::optional<double> SecondsSinceLaunch() {
    const char* launched = std::getenv("ZV_BENCH_LAUNCHED");
    if (launched == nullptr) return std::nullopt;
    const std::chrono::duration<double> now = std::chrono::steady_clock::now().time_since_epoch();
    return now.count() - std::strtod(launched, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || std::string(argv[1]) != "-C") {
        std::fprintf(stderr, "usage: dialog_bench -C DIR bsa FILE | -C DIR delete\n");
        return 2;
    }
    zv::InstallProcessHandlers();  // as the dialog's main starts
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!zv::platform::ChangeDirectory(argv[2])) return 2;
    zv::BeginStartupCounts();  // as the dialog begins them once it is in the mod folder
    const zv::Command* command = zv::FindCommand(std::string(argv[3]));
    if (command == nullptr) return 2;
    const std::string file = argc > 4 ? argv[4] : "";
    zv::TablesLifetime tables;
    zv::gui::DialogWindow window;
    zv::gui::QtUi qtUi(window, [&file](QWidget*, const zv::FileDialogRequest&) { return std::optional<std::string>(file); });
    AnsweringUi ui(qtUi);
    zv::InitDialog(ui);
    ShowPainted(window);
    if (const std::optional<double> startup = SecondsSinceLaunch()) std::printf("start-up %.6f\n", *startup);
    if (!zv::PressButton(command->id)) return 1;
    // The worker waits for the GUI thread at some steps, so the event loop runs until the worker
    // is done; a thread that waits for that ends the loop (no timer wakes the GUI thread).
    std::thread waiter([] {
        zv::WaitUntilIdle();
        QMetaObject::invokeMethod(qApp, [] { QApplication::quit(); }, Qt::QueuedConnection);
    });
    QApplication::exec();
    waiter.join();
    QApplication::processEvents();
    std::printf("%d lines\n", window.List().count());
    // Ends as the command line program ends once its command is over: the dialog's teardown
    // is no part of the command.
    zv::ExitProcess(0);
}
