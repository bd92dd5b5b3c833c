// zorvalith [DIR]: the main dialog in the mod folder DIR, by default the current folder; where
// that holds none of the four subfolders, in the folder the user chooses. --help and --version
// print on the terminal instead.

#include <QApplication>
#include <QSettings>

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/main_dialog.h"
#include "gui/app_icon.h"
#include "gui/dialog_window.h"
#include "gui/message_box.h"
#include "gui/mod_folder.h"
#include "gui/qt_ui.h"
#include "gui/stop_request.h"
#include "gui/window_place.h"
#include "log/ui.h"
#include "tables/tables.h"

int main(int argc, char** argv) {
    if (const auto reply = zv::CommandLineReply(std::vector<std::string>(argv + 1, argv + argc))) {
        std::fputs(reply->c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    zv::InstallProcessHandlers(zv::gui::QuitQuietly);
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
