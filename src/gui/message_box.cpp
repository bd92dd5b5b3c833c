/*
 * Translates an MB_ type into a Qt message box and the clicked button back into an ID. StyleOfBox
 * decodes the type, MakeMessageBox applies the result, and RunMessageBox shows the box and waits
 * for the answer.
 */
#include "gui/message_box.h"

#include <QPushButton>

#include "log/ui.h"
#include "gui/box_style.h"

namespace zv::gui {
namespace {

QMessageBox::Icon QtIcon(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Error: return QMessageBox::Critical;
        case BoxIcon::Question: return QMessageBox::Question;
        case BoxIcon::Warning: return QMessageBox::Warning;
        case BoxIcon::Information: return QMessageBox::Information;
        case BoxIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

// The returned pointer must be destroyed before parent, which would otherwise delete the box as
// well.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, unsigned type, const std::string& text,
                                            const std::string& title) {
    const BoxStyle style = StyleOfBox(type);
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(QString::fromLocal8Bit(title));
    box->setText(QString::fromLocal8Bit(text));
    // Without this Qt guesses the format, and a text that looks like markup would be rendered
    // instead of shown literally.
    box->setTextFormat(Qt::PlainText);
    box->setIcon(QtIcon(style.icon));
    if (style.buttons == BoxButtons::YesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(style.secondIsDefault ? QMessageBox::No : QMessageBox::Yes);
        // Escape and the title bar's close button count as No, even where Yes is the default.
        box->setEscapeButton(QMessageBox::No);
    } else {
        // Every type other than Yes/No gets the single OK button.
        box->setStandardButtons(QMessageBox::Ok);
        box->setDefaultButton(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Ok);
    }
    return box;
}

int RunMessageBox(QWidget* parent, unsigned type, const std::string& text, const std::string& title) {
    const auto box = MakeMessageBox(parent, type, text, title);
    box->exec();
    const QAbstractButton* clicked = box->clickedButton();
    if (clicked == box->button(QMessageBox::Yes)) return IDYES;
    if (clicked == box->button(QMessageBox::No)) return IDNO;
    if (clicked == box->button(QMessageBox::Ok)) return IDOK;
    return AnswerWhenClosed(StyleOfBox(type));
}

}  // namespace zv::gui
