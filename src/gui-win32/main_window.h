#pragma once
// The main dialog's window on Windows: the dialog resource, its buttons wired to the dialog
// logic, the Execution log's context menu from the command table, Enter and Escape without
// effect, closing refused while an operation runs.

#include "gui-win32/windows_ui.h"

namespace zv::win32 {

// Runs the main dialog modally from the program's resources until it is closed. Closing is
// refused while an operation runs, so no worker is left when this returns.
void RunMainDialog(HINSTANCE instance);

}  // namespace zv::win32
