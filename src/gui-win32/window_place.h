#pragma once
// The dialog's size and place, kept from one run to the next beside the other settings (the
// value windowPlacement of the registry key of the settings).

#include "gui-win32/windows_ui.h"

namespace zv::win32 {

// Gives the window the size and place that the settings keep, shown normal or maximised, and
// returns true; false (the window as it is, not shown) where they keep none that fits.
bool RestoreWindowPlace(HWND window);

// Keeps the window's size and place in the settings.
void KeepWindowPlace(HWND window);

}  // namespace zv::win32
