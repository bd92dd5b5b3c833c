/*
 * Builds the main dialog from the layout table: the constructor measures the font, converts dialog
 * units to pixels and passes each entry to AddControl, which creates, wires and places one widget.
 * Command buttons also go into an array indexed by id, from which Button serves later callers. Key
 * and close events are intercepted, so the dialog ends only when CanClose agrees.
 */
#include "gui/dialog_window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "app/main_dialog.h"
#include "log/ui.h"
#include "gui/app_icon.h"
#include "gui/dialog_layout.h"
#include "gui/log_list.h"
#include "gui/log_menu.h"

namespace zv::gui {
namespace {

// The index of a command button in the button array, or -1.
int ButtonIndex(int id) { return id >= IDC_TEMPLATE && id <= IDC_BSA ? id - IDC_TEMPLATE : -1; }

QRect ToQRect(const DialogRect& r) { return QRect(r.x, r.y, r.width, r.height); }

}  // namespace

DialogWindow::DialogWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(DIALOG_CAPTION));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(AppIcon());
    // The controls inherit the dialog's font, so its metrics scale them all. An alphabet 364
    // pixels wide averages 7 per letter, which makes the 268 units of client width 268 * 7 / 4 =
    // 469 pixels.
    const QFontMetrics metrics(font());
    const BaseUnits base = BaseUnitsOfFont(metrics.horizontalAdvance(QString::fromLatin1(AVERAGE_WIDTH_SAMPLE)),
                                           metrics.height());
    for (const DialogControl& control : DialogControls()) AddControl(control, base);
    const DialogRect size = ToPixels(DIALOG_UNITS, base);
    setFixedSize(size.width, size.height);
    // The platform gives the focus to the first tab stop.
    if (buttons_[0] != nullptr) buttons_[0]->setFocus();
}

// Null for an id outside the command range and for one whose button was not created, as the slots
// start out null.
QPushButton* DialogWindow::Button(std::uint16_t id) const {
    const int index = ButtonIndex(id);
    return index < 0 ? nullptr : buttons_[static_cast<std::size_t>(index)];
}

void DialogWindow::AddControl(const DialogControl& control, const BaseUnits& base) {
    const QString text = QString::fromLatin1(ControlText(control));
    QWidget* widget = nullptr;
    switch (control.kind) {
        case ControlKind::PushButton: {
            auto* button = new QPushButton(text, this);  // owned by the dialog
            // A push button in a dialog is auto-default unless told otherwise, and would take
            // Enter itself before keyPressEvent sees it.
            button->setAutoDefault(false);
            button->setDefault(false);
            const auto id = static_cast<std::uint16_t>(control.id);
            connect(button, &QPushButton::clicked, this, [id] { PressButton(id); });
            const int index = ButtonIndex(control.id);
            if (index >= 0) buttons_[static_cast<std::size_t>(index)] = button;
            widget = button;
            break;
        }
        case ControlKind::GroupBox: {
            auto* frame = new QGroupBox(text, this);
            frame->setFocusPolicy(Qt::NoFocus);
            frame->lower();  // a frame drawn behind the buttons it surrounds, never over them
            widget = frame;
            break;
        }
        case ControlKind::CentredLabel: {
            auto* label = new QLabel(text, this);
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            widget = label;
            break;
        }
        case ControlKind::ListBox:
            list_ = new LogList(this);
            AttachLogMenu(*list_);
            widget = list_;
            break;
    }
    // Every case must have set widget, so a new control kind needs a case of its own.
    widget->setGeometry(ToQRect(ToPixels(control.units, base)));
}

// Accepting the event ends its handling here, while other keys keep the behaviour of QDialog.
void DialogWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Enter:
        case Qt::Key_Return:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    if (!CanClose()) {
        event->ignore();
        return;
    }
    // The base class rejects the dialog, which ends a running exec().
    QDialog::closeEvent(event);
}

}  // namespace zv::gui
