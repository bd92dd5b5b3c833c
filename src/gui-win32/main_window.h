#pragma once
// The main dialog's window on Windows: the dialog resource under the menu bar, its buttons wired
// to the dialog logic, the menu bar and the Execution log's context menu from the tables, Enter
// and Escape without effect, closing refused while an operation runs. The window grows from the
// dialog's size, the Execution log with it, and its size and place are kept.

#include "gui-win32/windows_ui.h"

namespace zv::win32 {

// Runs the main dialog from the program's resources until it is closed. Closing is refused
// while an operation runs, so no worker is left when this returns.
void RunMainDialog(HINSTANCE instance);

}  // namespace zv::win32
