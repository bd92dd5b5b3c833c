#include "gui/text_window.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace zv::gui {
namespace {

// What the window shows at first: a line of the guide whole, and a page of it.
constexpr int COLUMNS = 100;
constexpr int ROWS = 40;

}  // namespace

TextWindow::TextWindow(QWidget* parent, const QString& title) : QDialog(parent), text_(new QPlainTextEdit(this)) {
    setWindowTitle(title);
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* layout = new QVBoxLayout(this);  // owned by the window
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    const QFontMetrics metrics(text_->font());
    resize(metrics.horizontalAdvance(QLatin1Char('M')) * COLUMNS, metrics.lineSpacing() * ROWS);
}

void TextWindow::SetText(const QString& text) {
    text_->setPlainText(text);
    text_->moveCursor(QTextCursor::Start);
}

QString TextWindow::Text() const { return text_->toPlainText(); }

}  // namespace zv::gui
