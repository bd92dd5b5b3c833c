#pragma once
// The Execution log's context menu: the commands of the menu bar's Tools menu, in its order,
// opened by a right click and by the keyboard's menu key.

#include <functional>
#include <memory>

#include "app/commands.h"

class QMenu;
class QWidget;

namespace zv::gui {

class LogList;

// What a menu item asks on the dialog's thread before its command starts: the options it runs
// with (the check: the game's data folder). The other commands ask on the worker, as buttons do.
using MenuOptionsAsker = std::function<CommandOptions(const Command& command)>;

// The dialog's own asker: for the check, the folder chooser with the folder chosen last offered
// first, kept in the program's settings; Cancel checks the mod alone.
CommandOptions AskMenuOptions(const Command& command);

// A new menu with the items; each starts its command as a button press does, with the options
// that ask gives, and each is on or off by its rule in the menu bar's Tools menu.
std::unique_ptr<QMenu> MakeLogMenu(QWidget* parent, const MenuOptionsAsker& ask = AskMenuOptions);

// Makes the list open the menu where it is asked for.
void AttachLogMenu(LogList& list);

}  // namespace zv::gui
