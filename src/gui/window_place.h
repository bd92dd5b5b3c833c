#pragma once
// The dialog's size and place, kept in the program's settings from one run to the next.

class QSettings;
class QWidget;

namespace zv::gui {

// The setting that keeps them.
inline constexpr const char* WINDOW_GEOMETRY_KEY = "windowGeometry";

// Gives a window the size and place that the settings keep, where they keep any (the toolkit
// keeps it on a screen and no smaller than the window's least size); else it stays as it is.
void RestoreWindowPlace(QWidget& window, const QSettings& settings);

// Keeps a window's size and place in the settings.
void KeepWindowPlace(const QWidget& window, QSettings& settings);

}  // namespace zv::gui
