#include "gui/log_list.h"

#include <QScrollBar>

#include <algorithm>

namespace zv::gui {

LogList::LogList(QWidget* parent) : QListWidget(parent) {
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
}

void LogList::SetHorizontalExtent(int pixels) {
    extent_ = std::max(0, pixels);
    updateGeometries();
}

void LogList::SetTopLine(int line) {
    if (line < 0 || line >= count()) return;
    // Lay the new lines out now, so the scroll range already covers them.
    executeDelayedItemsLayout();
    scrollToItem(item(line), QAbstractItemView::PositionAtTop);
}

int LogList::TopLine() const {
    if (count() == 0) return -1;
    return indexAt(QPoint(1, 1)).row();
}

void LogList::updateGeometries() {
    QListWidget::updateGeometries();
    const int visible = viewport()->width();
    horizontalScrollBar()->setRange(0, std::max(0, extent_ - visible));
    horizontalScrollBar()->setPageStep(visible);
}

}  // namespace zv::gui
