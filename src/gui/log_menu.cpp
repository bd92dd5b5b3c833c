/*
 * Builds the log list's context menu and starts the command picked from it. A new menu is made for
 * each opening, so its items follow the state at that moment.
 */
#include "gui/log_menu.h"

#include <QMenu>
#include <QSettings>

#include "app/commands.h"
#include "app/main_dialog.h"
#include "app/menu_bar.h"
#include "gui/game_data.h"
#include "gui/log_list.h"

namespace zv::gui {

CommandOptions AskMenuOptions(const Command& command) {
    if (command.id != IDC_CHECK) return CommandOptions{};
    QSettings settings(QStringLiteral("zorvalith"), QStringLiteral("zorvalith"));
    return AskCheckOptions(settings, AskFolderWithDialog);
}

std::unique_ptr<QMenu> MakeLogMenu(QWidget* parent, const MenuOptionsAsker& ask) {
    auto menu = std::make_unique<QMenu>(parent);
    const DialogState state = CurrentDialogState();
    for (const Command* command : LogMenuCommands()) {
        QAction* item = menu->addAction(QString::fromLatin1(command->menuText));  // owned by the menu
        item->setEnabled(ItemEnabled(*FindMenuItem(command->id), state));
        // ask is captured by copy because the reference may be to a temporary that is gone when
        // the item is triggered.
        QObject::connect(item, &QAction::triggered, [command, ask] {
            // Tested again here, as an operation may have started while the menu was open.
            if (!IsBusy()) StartCommand(command->id, true, ask(*command));
        });
    }
    return menu;
}

void AttachLogMenu(LogList& list) {
    // Asked for by a right click and by the menu key, at a place in the list's viewport.
    list.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&list, &QWidget::customContextMenuRequested, &list, [&list](const QPoint& at) {
        // exec() blocks until the menu closes, so the pointer can delete it afterwards.
        const std::unique_ptr<QMenu> menu = MakeLogMenu(&list);
        menu->exec(list.viewport()->mapToGlobal(at));
    });
}

}  // namespace zv::gui
