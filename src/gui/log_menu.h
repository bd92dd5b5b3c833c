#pragma once
// The Execution log's context menu: one item for every command of the command table that has a
// menu text, in table order, opened by a right click and by the keyboard's menu key.

#include <memory>

class QMenu;
class QWidget;

namespace zv::gui {

class LogList;

// A new menu with the items; each starts its command as a button press does, and all are
// disabled while an operation runs.
std::unique_ptr<QMenu> MakeLogMenu(QWidget* parent);

// Makes the list open the menu where it is asked for.
void AttachLogMenu(LogList& list);

}  // namespace zv::gui
