#pragma once
// The dialog's menu bar drawn from the table in app/: one menu per table menu, one item per
// table item (the item's id as its command id, its shortcut after a tab), the items on or off by
// their rules when a menu opens, and the shortcuts as an accelerator table.

#include <string>
#include <vector>

#include "app/menu_bar.h"
#include "gui-win32/windows_ui.h"

namespace zv::win32 {

// A new menu bar from the table; the window that it is set on destroys it.
HMENU MakeMenuBar();

// Sets every item of one of the bar's menus on or off by its rule in a state.
void ApplyItemStates(HMENU menu, const DialogState& state);

// The accelerator of a shortcut text ("Ctrl+O", "F1"), or nothing for a text it does not know.
std::optional<ACCEL> AcceleratorOf(const char* shortcut, WORD id);

// The accelerator table of the bar's shortcuts; the caller destroys it.
HACCEL MakeAccelerators();

}  // namespace zv::win32
