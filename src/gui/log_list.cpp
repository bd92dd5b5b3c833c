#include "gui/log_list.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace zv::gui {

// Lays each line out as wide as the list says, so the list scrolls sideways exactly that far.
class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (width > 0) size.setWidth(width);
        return size;
    }

    int width = 0;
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
    if (extent == extent_) return;
    extent_ = extent;
    LayOutWidth();
}

int LogList::HorizontalExtent() const { return extent_; }

// The extent asks for sideways scrolling; how far is the widest line's business, so that the bar
// shows only when a line is wider than the list.
int LogList::ScrollWidth() const { return extent_ > 0 ? std::max(widest_, 1) : 0; }

void LogList::LayOutWidth() {
    const int width = ScrollWidth();
    if (width == lines_->width) return;
    lines_->width = width;
    // Lines of one width are all of one size: the list then lays out a new line without asking
    // every line for its size again.
    setUniformItemSizes(width > 0);
    doItemsLayout();
}

void LogList::AddLines(const QStringList& lines) {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
    // The item's text margin on either side, as the style draws it.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    addItems(lines);
    if (widest + margins <= widest_) return;
    widest_ = widest + margins;
    LayOutWidth();
}

void LogList::AddLine(const QString& line) { AddLines(QStringList{line}); }

void LogList::ClearLines() {
    clear();
    widest_ = 0;
    LayOutWidth();
}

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
