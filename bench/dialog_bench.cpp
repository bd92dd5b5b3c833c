// dialog_bench: presses one command button of the main dialog on the offscreen platform and
// waits for the command to end, for the benchmark's comparison with the command line.
//
//   dialog_bench -C DIR bsa FILE | -C DIR delete

#include <QApplication>

#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || std::string(argv[1]) != "-C") {
        std::fprintf(stderr, "usage: dialog_bench -C DIR bsa FILE | -C DIR delete\n");
        return 2;
    }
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
    window.show();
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
