#include "gui/log_list.h"

#include <QStyledItemDelegate>

namespace zv::gui {

// Lays each line out as wide as the extent, so the list scrolls sideways exactly that far.
class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (extent > 0) size.setWidth(extent);
        return size;
    }

    int extent = 0;
};

LogList::LogList(QWidget* parent) : QListWidget(parent), lines_(new LineDelegate(this)) {
    setItemDelegate(lines_);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
}

void LogList::SetHorizontalExtent(int pixels) {
    const int extent = pixels > 0 ? pixels : 0;
    if (extent == lines_->extent) return;
    lines_->extent = extent;
    // Lines as wide as the extent are all of one size: the list then lays out a new line without
    // asking every line for its size again.
    setUniformItemSizes(extent > 0);
    // With an extent the sideways bar stays, also while the list is emptied for the next
    // command; a bar shown and hidden by the lines' width would come and go with every clear.
    setHorizontalScrollBarPolicy(extent > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    doItemsLayout();
}

int LogList::HorizontalExtent() const { return lines_->extent; }

void LogList::SetTopLine(int line) {
    if (line < 0 || line >= count()) return;
    // Lay the new lines out now, so the scroll range already covers them (once per batch of
    // lines, and cheap with lines of one size).
    executeDelayedItemsLayout();
    scrollToItem(item(line), QAbstractItemView::PositionAtTop);
}

int LogList::TopLine() const {
    if (count() == 0) return -1;
    return indexAt(QPoint(1, 1)).row();
}

}  // namespace zv::gui
