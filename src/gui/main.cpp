// zorvalith [DIR]: the main dialog in the mod folder DIR, by default the current folder; where
// that holds none of the four subfolders, in the folder the user chooses. --help and --version
// print on the terminal instead.

#include <QApplication>
#include <QMetaObject>
#include <QSettings>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/main_dialog.h"
#include "gui/app_icon.h"
#include "gui/command_line.h"
#include "gui/dialog_window.h"
#include "gui/message_box.h"
#include "gui/mod_folder.h"
#include "gui/qt_ui.h"
#include "gui/window_place.h"
#include "log/ui.h"
#include "tables/tables.h"

namespace {

// A request to stop while the dialog is idle: the dialog closes as if closed, exit code 0. The
// call waits for the event loop, which the dialog runs; before the toolkit is there nothing has
// been done, and the process ends at once.
void CloseQuietly() {
    if (QCoreApplication::instance() == nullptr) std::_Exit(0);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto reply = zv::gui::CommandLineReply(std::vector<std::string>(argv + 1, argv + argc))) {
        std::fputs(reply->c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    zv::InstallProcessHandlers(CloseQuietly);
    QApplication app(argc, argv);
    QApplication::setWindowIcon(zv::gui::AppIcon());
    QSettings settings(QStringLiteral("zorvalith"), QStringLiteral("zorvalith"));
    zv::gui::EnterModFolder(QApplication::arguments().mid(1), settings, zv::gui::AskFolderWithDialog,
                            [](const QString& text) {
                                zv::gui::RunMessageBox(nullptr, zv::MB_OK | zv::MB_ICONERROR, text.toStdString(),
                                                       "Zorvalith Error");
                            });
    // The start-up lines' folders are listed while the window is made.
    zv::BeginStartupCounts();
    zv::TablesLifetime tables;
    zv::gui::DialogWindow window;
    zv::gui::RestoreWindowPlace(window, settings);
    zv::gui::QtUi ui(window);
    zv::InitDialog(ui);
    // Closing is refused while an operation runs, so no worker is left when this returns.
    window.exec();
    zv::gui::KeepWindowPlace(window, settings);
    return 0;
}
