// A termination request to the dialog: while it is idle it closes quietly with exit code 0;
// while a command runs, the command ends as the fatal error "Interrupted" as before.

#include <QTest>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/main_dialog.h"
#include "gui/stop_request.h"
#include "gui_fixture.h"
#include "log/message_log.h"

namespace zv::gui::test {
namespace {

void StopTheIdleDialog(DialogWindow& window, QtUi& ui) {
    InstallProcessHandlers(QuitQuietly);
    InitDialog(ui);
    window.show();
    QTimer::singleShot(0, &window, [] { kill(getpid(), SIGTERM); });
    window.exec();
    std::fprintf(stderr, "closed quietly\n");
    std::fflush(stderr);
    _exit(0);  // the fixture's window and toolkit are still up: no leak check at exit
}

TEST_F(GuiTest, ATerminationRequestClosesTheIdleDialogWithExitCodeZero) {
    EXPECT_EXIT(StopTheIdleDialog(window, ui), ::testing::ExitedWithCode(0), "closed quietly");
}

void StopTheDialogAtWork(DialogWindow& window, QtUi& ui, FakeFiles& files) {
    InstallProcessHandlers(QuitQuietly);
    InitDialog(ui);
    window.show();
    BoxAnswerer answerer([](QMessageBox& box) {
        std::fprintf(stderr, "box [%s]\n", box.text().toUtf8().constData());
        std::fflush(stderr);
        QTest::keyClick(&box, Qt::Key_Return);
    });
    // The request comes while the command waits for its file.
    files.whileAsked = [] {
        kill(getpid(), SIGTERM);
        static_cast<void>(QTest::qWaitFor([] { return false; }, 20000));
    };
    PressButton(IDC_REPORT);
    static_cast<void>(QTest::qWaitFor([] { return false; }, 20000));
    std::fprintf(stderr, "the process did not end\n");
}

TEST_F(GuiTest, ATerminationRequestEndsARunningCommandAsAFatalError) {
    EXPECT_EXIT(StopTheDialogAtWork(window, ui, files), ::testing::ExitedWithCode(1), "box \\[Interrupted\\]");
}

}  // namespace
}  // namespace zv::gui::test
