#pragma once
// A window that shows a text to read, such as the user guide or zorvalith.log: read-only, in a
// fixed-width font, lines unbroken, with scroll bars where the text needs them.

#include <QDialog>
#include <QString>

class QPlainTextEdit;

namespace zv::gui {

class TextWindow : public QDialog {
    Q_OBJECT

public:
    TextWindow(QWidget* parent, const QString& title);

    // Shows the text, replacing what was shown, from its first line.
    void SetText(const QString& text);
    QString Text() const;

private:
    QPlainTextEdit* text_;  // owned by the window
};

}  // namespace zv::gui
