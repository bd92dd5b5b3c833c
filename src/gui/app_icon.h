#pragma once
// The application's own icon, at 16, 32 and 48 pixels, from the program's resources.

#include <QIcon>

namespace zv::gui {

// The icon for the application and its window.
QIcon AppIcon();

}  // namespace zv::gui
