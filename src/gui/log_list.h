#pragma once
// The Execution log list: unsorted lines, sideways scrolling as far as the widest line once a
// horizontal extent is set, and a first visible line that can be set. The sideways bar shows
// only where a line is wider than the list.

#include <QListWidget>
#include <QStringList>

namespace zv::gui {

class LineDelegate;

class LogList : public QListWidget {
    Q_OBJECT

public:
    explicit LogList(QWidget* parent);

    // Lets the lines scroll sideways (the extent in pixels that the dialog asks for), as far as
    // the widest line: every line is laid out that wide (0: each line as wide as its text).
    void SetHorizontalExtent(int pixels);
    int HorizontalExtent() const;
    // How wide every line is laid out: the widest line's width, or 0 without an extent.
    int ScrollWidth() const;

    // Appends lines, and removes every line; the widest line is measured as lines come.
    void AddLines(const QStringList& lines);
    void AddLine(const QString& line);
    void ClearLines();

    // Makes a line (from 0) the first visible one, as far as the scroll range allows.
    void SetTopLine(int line);
    // The first visible line, or -1 when the list is empty.
    int TopLine() const;

private:
    // Lays every line out as wide as the extent and the widest line say.
    void LayOutWidth();

    LineDelegate* lines_;  // owned by the list
    int extent_ = 0;
    int widest_ = 0;  // the widest line's width with its margins, since the list was last emptied
};

}  // namespace zv::gui
