#pragma once
// The Execution log list: unsorted lines, a horizontal scroll extent in pixels, and a first
// visible line that can be set.

#include <QListWidget>

namespace zv::gui {

class LogList : public QListWidget {
    Q_OBJECT

public:
    explicit LogList(QWidget* parent);

    // Lets the lines scroll sideways up to this width in pixels (none when not wider than the list).
    void SetHorizontalExtent(int pixels);
    int HorizontalExtent() const { return extent_; }

    // Makes a line (from 0) the first visible one, as far as the scroll range allows.
    void SetTopLine(int line);
    // The first visible line, or -1 when the list is empty.
    int TopLine() const;

protected:
    // Keeps the horizontal range at the extent instead of the widest line.
    void updateGeometries() override;

private:
    int extent_ = 0;
};

}  // namespace zv::gui
