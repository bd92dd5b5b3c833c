/*
 * Keeps a window's geometry as the toolkit's own byte array under one settings key, and restores
 * it from there.
 */
#include "gui/window_place.h"

#include <QSettings>
#include <QWidget>

namespace zv::gui {

void RestoreWindowPlace(QWidget& window, const QSettings& settings) {
    const QByteArray kept = settings.value(QString::fromLatin1(WINDOW_GEOMETRY_KEY)).toByteArray();
    // With nothing kept, the array is empty.
    if (!kept.isEmpty()) window.restoreGeometry(kept);
}

void KeepWindowPlace(const QWidget& window, QSettings& settings) {
    settings.setValue(QString::fromLatin1(WINDOW_GEOMETRY_KEY), window.saveGeometry());
}

}  // namespace zv::gui
