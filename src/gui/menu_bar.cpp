/*
 * Turns the menu table into a QMenuBar and finds its items again by id. MakeMenuBar stores each
 * table id in its action's data; ItemOf reads it back to reach the table entry, and both state
 * setting and lookup depend on that link.
 */
#include "gui/menu_bar.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace zv::gui {
namespace {

// The table item of an action of the bar, or none (a separator).
const MenuItem* ItemOf(const QAction& action) {
    return action.isSeparator() ? nullptr : FindMenuItem(static_cast<std::uint16_t>(action.data().toUInt()));
}

// Every item action of the bar's menus.
QList<QAction*> ItemActions(const QMenuBar& bar) {
    // Only actions with a table item get into the list, so callers may dereference ItemOf's result
    // without a null test.
    QList<QAction*> items;
    for (const QAction* menuAction : bar.actions())
        if (const QMenu* menu = menuAction->menu())
            for (QAction* action : menu->actions())
                if (ItemOf(*action) != nullptr) items << action;
    return items;
}

}  // namespace

QMenuBar* MakeMenuBar(QWidget* parent, const std::function<void(std::uint16_t id)>& choose,
                      const std::function<void()>& aboutToShow) {
    auto* bar = new QMenuBar(parent);  // owned by parent
    for (const Menu& table : MenuBar()) {
        QMenu* menu = bar->addMenu(QString::fromLatin1(table.title));  // owned by the bar
        for (const MenuItem& item : table.items) {
            if (item.id == IDM_SEPARATOR) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromLatin1(ItemText(item)));
            // Must be set for each item: without it ItemOf could not match the action to its table
            // entry, and its state would not be updated.
            action->setData(static_cast<unsigned>(item.id));
            if (item.shortcut != nullptr) action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
            const std::uint16_t id = item.id;
            // Both are captured by value, since choose is a reference parameter and the connection
            // outlives this call.
            QObject::connect(action, &QAction::triggered, bar, [choose, id] { choose(id); });
        }
        QObject::connect(menu, &QMenu::aboutToShow, bar, aboutToShow);
    }
    return bar;
}

void ApplyItemStates(QMenuBar& bar, const DialogState& state) {
    for (QAction* action : ItemActions(bar)) action->setEnabled(ItemEnabled(*ItemOf(*action), state));
}

QAction* FindItem(const QMenuBar& bar, std::uint16_t id) {
    for (QAction* action : ItemActions(bar))
        if (ItemOf(*action)->id == id) return action;
    return nullptr;
}

}  // namespace zv::gui
