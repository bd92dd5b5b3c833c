/*
 * Builds the main dialog window from a table of controls and passes menu choices and button
 * presses on to the dialog logic. The constructor makes the menu bar first, then the content area
 * and its controls, and only then lays out, because LayOut dereferences all of them. Menu items
 * arrive through Choose, which tests the item's rule against a freshly read state, while push
 * buttons go straight to PressButton. menuState_ holds the state the items were last set by; it is
 * read again when the window shows, a menu opens or a mod folder has been opened.
 */
#include "gui/dialog_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>

#include "app/main_dialog.h"
#include "app/mod_folder.h"
#include "log/message_log.h"
#include "log/ui.h"
#include "gui/app_icon.h"
#include "gui/log_list.h"
#include "gui/menu_bar.h"
#include "gui/message_box.h"
#include "gui/text_window.h"

namespace zv::gui {
namespace {

// The index of a command button in the button array, or -1.
int ButtonIndex(int id) { return id >= IDC_TEMPLATE && id <= IDC_BSA ? id - IDC_TEMPLATE : -1; }

QRect ToQRect(const DialogRect& r) { return QRect(r.x, r.y, r.width, r.height); }

// The mod folder opened from the menu, kept as the folder chosen at start-up is.
void KeepFolderInSettings(const QString& folder) {
    QSettings settings(QStringLiteral("zorvalith"), QStringLiteral("zorvalith"));
    settings.setValue(QString::fromLatin1(LAST_FOLDER_KEY), folder);
}

// The choice of File > Open mod folder over the dialog's actions: their chooser, the folder
// kept where they keep it.
class MenuFolderChoices final : public FolderChoices {
public:
    MenuFolderChoices(const DialogActions& actions, QWidget* owner) : actions_(actions), owner_(owner) {}

    // Reports no remembered folder, whatever the key, so the menu's choice never takes one from
    // the settings.
    std::optional<std::string> Remembered(const char*) override { return std::nullopt; }
    void Remember(const char*, const std::string& folder) override {
        // The key is ignored: keepFolder alone decides where the folder goes. decodeName undoes
        // the encodeName in AskFolder, so a path survives the trip through std::string in the file
        // system's encoding.
        actions_.keepFolder(QFile::decodeName(folder.c_str()));
    }
    std::optional<std::string> AskFolder(const std::string& title, const std::string& offered) override {
        const std::optional<QString> chosen =
            actions_.askFolder(QString::fromStdString(title), QFile::decodeName(offered.c_str()));
        if (!chosen) return std::nullopt;
        return QFile::encodeName(*chosen).toStdString();
    }
    void ShowError(const std::string& text) override {
        RunMessageBox(owner_, MB_OK | MB_ICONERROR, text, "Zorvalith Error");
    }

private:
    const DialogActions& actions_;
    QWidget* owner_;
};

}  // namespace

DialogWindow::DialogWindow(QWidget* parent, DialogActions actions)
    : QDialog(parent), actions_(std::move(actions)) {
    // Calling an empty std::function throws, so the default must be in place before a folder can
    // be opened.
    if (!actions_.keepFolder) actions_.keepFolder = KeepFolderInSettings;
    setWindowTitle(QString::fromLatin1(DIALOG_CAPTION));
    // CustomizeWindowHint drops the default title bar hints, so each wanted part has to be listed
    // here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowIcon(AppIcon());
    menuBar_ = MakeMenuBar(this, [this](std::uint16_t id) { Choose(id); }, [this] { UpdateMenu(); });
    content_ = new QWidget(this);  // owned by the dialog
    const QFontMetrics metrics(font());
    // The layout's units are scaled by the dialog's own font, so the controls and the window size
    // must use this same base.
    const BaseUnits base = BaseUnitsOfFont(metrics.horizontalAdvance(QString::fromLatin1(AVERAGE_WIDTH_SAMPLE)),
                                           metrics.height());
    for (const DialogControl& control : DialogControls()) AddControl(control, base);
    const DialogRect size = ToPixels(DIALOG_UNITS, base);
    textSize_ = QSize(size.width, size.height);
    // The layout's size is the controls' area: the default and the least the window shrinks to.
    const QSize least(textSize_.width(), textSize_.height() + menuBar_->sizeHint().height());
    setMinimumSize(least);
    resize(least);
    // A hidden widget gets its resize event only when it is shown, so the parts are placed here
    // explicitly. textSize_ and the list must be set by now.
    LayOut();
    setSizeGripEnabled(true);
    UpdateMenu();
    // The platform gives the focus to the first tab stop.
    if (buttons_[0] != nullptr) buttons_[0]->setFocus();
}

// Gives null for an id outside the button range, and also for one in range whose control the
// layout did not contain.
QPushButton* DialogWindow::Button(std::uint16_t id) const {
    const int index = ButtonIndex(id);
    return index < 0 ? nullptr : buttons_[static_cast<std::size_t>(index)];
}

void DialogWindow::AddControl(const DialogControl& control, const BaseUnits& base) {
    const QString text = QString::fromLatin1(ControlText(control));
    QWidget* widget = nullptr;
    switch (control.kind) {
        case ControlKind::PushButton: {
            auto* button = new QPushButton(text, content_);  // owned by the dialog
            // Push buttons in a QDialog are auto-default unless told otherwise, which would let
            // Enter press one.
            button->setAutoDefault(false);
            button->setDefault(false);
            const auto id = static_cast<std::uint16_t>(control.id);
            connect(button, &QPushButton::clicked, this, [id] { PressButton(id); });
            const int index = ButtonIndex(control.id);
            // A button with an id outside the range still works when clicked, but Button() cannot
            // find it.
            if (index >= 0) buttons_[static_cast<std::size_t>(index)] = button;
            widget = button;
            break;
        }
        case ControlKind::GroupBox: {
            auto* frame = new QGroupBox(text, content_);
            frame->setFocusPolicy(Qt::NoFocus);
            frame->lower();  // a frame drawn behind the buttons it surrounds, never over them
            widget = frame;
            break;
        }
        case ControlKind::CentredLabel: {
            auto* label = new QLabel(text, content_);
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            widget = label;
            break;
        }
        case ControlKind::ListBox:
            list_ = new LogList(content_);
            AttachLogMenu(*list_);
            widget = list_;
            // Kept as the fixed starting point for LayOut, so that growth is computed from the
            // layout's size and repeated resizes do not add up.
            listAtTextSize_ = ToQRect(ToPixels(control.units, base));
            break;
    }
    widget->setGeometry(ToQRect(ToPixels(control.units, base)));
}

void DialogWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayOut();
}

void DialogWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    UpdateMenu();
}

void DialogWindow::LayOut() {
    const int menuHeight = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width(), menuHeight);
    content_->setGeometry(0, menuHeight, width(), height() - menuHeight);
    // Only the right and bottom edges of the list move. If the area is 40 pixels taller than
    // textSize_ and no wider, the list becomes 40 pixels taller and its top left corner stays. A
    // negative difference counts as 0, so the list never gets smaller than in the layout.
    const QSize grown = content_->size() - textSize_;
    list_->setGeometry(listAtTextSize_.adjusted(0, 0, std::max(0, grown.width()), std::max(0, grown.height())));
}

void DialogWindow::UpdateMenu() {
    menuState_ = CurrentDialogState();
    ApplyItemStates(*menuBar_, menuState_);
}

void DialogWindow::SetMenuBusy(bool busy) {
    // The other parts of the state are read again when a menu opens.
    menuState_.busy = busy;
    ApplyItemStates(*menuBar_, menuState_);
}

void DialogWindow::Choose(std::uint16_t id) {
    const MenuItem* item = FindMenuItem(id);
    // Unknown ids and items that are off are ignored. The state is read anew because menuState_
    // may be out of date, for instance when this is called without a menu having opened.
    if (item == nullptr || !ItemEnabled(*item, CurrentDialogState())) return;
    if (const Command* command = FindCommand(id); command != nullptr && IsCommandItem(*item)) {
        const CommandOptions options = actions_.askOptions(*command);
        // Asking can run a dialog with its own event loop, during which another operation may
        // start, so the busy test has to come after the options are in.
        if (!IsBusy()) StartCommand(id, true, options);
        return;
    }
    switch (id) {
        case IDM_OPEN_FOLDER: OpenModFolder(); break;
        case IDM_OPEN_LOG: OpenLog(); break;
        // Goes through closeEvent, so quitting is refused under the same condition as the title
        // bar's close button.
        case IDM_QUIT: close(); break;
        case IDM_USER_GUIDE:
            ShowText(guide_, QStringLiteral("Zorvalith user guide"), QString::fromUtf8(UserGuideText()));
            break;
        case IDM_ABOUT:
            RunMessageBox(this, MB_OK | MB_ICONINFORMATION, AboutText(), ABOUT_TITLE);
            break;
        default: break;
    }
}

void DialogWindow::OpenModFolder() {
    MenuFolderChoices choices(actions_, this);
    // The qualifier is needed: without it the name would find this member function instead of the
    // dialog logic's. The item states can depend on the folder, so they are set again after a
    // success.
    if (zv::OpenModFolder(choices)) UpdateMenu();
}

void DialogWindow::OpenLog() {
    // If the log's name is relative, it is looked up in the current directory at this moment.
    QFile file(QString::fromLatin1(LOG_FILE_NAME));
    if (!file.open(QIODevice::ReadOnly)) {
        RunMessageBox(this, MB_OK | MB_ICONERROR, std::string("Cannot read file ") + LOG_FILE_NAME, "Zorvalith Error");
        return;
    }
    // The window shows a snapshot; choosing the item again reads the file anew and replaces the
    // text.
    const QByteArray bytes = file.readAll();
    // The log's lines end with CR LF; the window breaks lines at the line feed.
    ShowText(log_, QString::fromLatin1(LOG_FILE_NAME), QString::fromLocal8Bit(bytes).remove(QLatin1Char('\r')));
}

void DialogWindow::ShowText(QPointer<TextWindow>& window, const QString& title, const QString& text) {
    // The QPointer becomes null by itself when its window is destroyed, so a new one is made then.
    // It is passed by reference so that guide_ or log_ itself is updated.
    if (window == nullptr) window = new TextWindow(this, title);  // owned by the dialog
    window->SetText(text);
    window->show();
    // show() does nothing for a window that is already visible, so it is also brought to the front
    // and activated.
    window->raise();
    window->activateWindow();
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Enter:
        case Qt::Key_Return:
            // Escape must not reach QDialog: its reject() hides the dialog without a close event
            // and would bypass the CanClose test.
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
    QDialog::closeEvent(event);
}

}  // namespace zv::gui
