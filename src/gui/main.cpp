// zorvalith: the main dialog in the working directory. No arguments, no settings.

#include <QApplication>

#include "app/main_dialog.h"
#include "gui/app_icon.h"
#include "gui/dialog_window.h"
#include "gui/qt_ui.h"
#include "tables/tables.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(zv::gui::AppIcon());
    zv::TablesLifetime tables;
    zv::gui::DialogWindow window;
    zv::gui::QtUi ui(window);
    zv::InitDialog(ui);
    // Closing is refused while an operation runs, so no worker is left when this returns.
    window.exec();
    return 0;
}
