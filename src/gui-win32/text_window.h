#pragma once
// A window that shows a text to read, such as the user guide or zorvalith.log: read-only, in a
// fixed-width font, lines unbroken, with scroll bars where the text needs them.

#include <string>

#include "gui-win32/windows_ui.h"

namespace zv::win32 {

// Shows text (lines ended by LF or CR LF, in the core's code page) in the window held in
// window, made over owner the first time and raised again after; the title is the window's.
void ShowTextWindow(HWND owner, HWND& window, const std::wstring& title, const std::string& text);

}  // namespace zv::win32
