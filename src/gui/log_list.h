#pragma once
// The Execution log list: unsorted lines, a horizontal scroll extent in pixels, and a first
// visible line that can be set.

#include <QListWidget>

namespace zv::gui {

class LineDelegate;

class LogList : public QListWidget {
    Q_OBJECT

public:
    explicit LogList(QWidget* parent);

    // Lets the lines scroll sideways up to this width in pixels, and no further: every line is
    // laid out that wide (0: each line as wide as its text).
    void SetHorizontalExtent(int pixels);
    int HorizontalExtent() const;

    // Makes a line (from 0) the first visible one, as far as the scroll range allows.
    void SetTopLine(int line);
    // The first visible line, or -1 when the list is empty.
    int TopLine() const;

private:
    LineDelegate* lines_;  // owned by the list
};

}  // namespace zv::gui
