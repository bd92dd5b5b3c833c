#pragma once
// The main dialog's window: the menu bar over the controls, the controls where the layout puts
// them, the buttons wired to the dialog logic, Enter and Escape without effect, closing refused
// while an operation runs. The window grows from the layout's size: the Execution log with it,
// everything else where it is.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

#include "app/menu_bar.h"
#include "app/dialog_layout.h"
#include "gui/log_menu.h"
#include "gui/mod_folder.h"
#include "gui/text_window.h"

class QMenuBar;
class QPushButton;

namespace zv::gui {

class LogList;

// What the dialog's menu items ask and keep beyond the window (the tests give their own).
struct DialogActions {
    FolderAsker askFolder = AskFolderWithDialog;     // File > Open mod folder's chooser
    std::function<void(const QString&)> keepFolder;  // remembers the folder opened (default: settings)
    MenuOptionsAsker askOptions = AskMenuOptions;    // what a Tools command asks first
};

class DialogWindow : public QDialog {
    Q_OBJECT

public:
    explicit DialogWindow(QWidget* parent = nullptr, DialogActions actions = {});

    // The Execution log list.
    LogList& List() const { return *list_; }
    // A command button by its id, or none.
    QPushButton* Button(std::uint16_t id) const;
    // The menu bar.
    QMenuBar& MenuBar() const { return *menuBar_; }
    // The area below the menu bar that holds the controls.
    QWidget& Content() const { return *content_; }
    // The text window of the user guide or the log, once opened, else none.
    TextWindow* GuideWindow() const { return guide_; }
    TextWindow* LogWindow() const { return log_; }

    // What the menu items ask and keep; may be changed at any time.
    DialogActions& Actions() { return actions_; }
    // Carries a menu item out, as choosing it does (nothing when its rule says it cannot run).
    void Choose(std::uint16_t id);
    // Sets the menu's items by the state now.
    void UpdateMenu();
    // An operation started or ended: the items that hang on it follow.
    void SetMenuBusy(bool busy);

protected:
    // Swallows Enter and Escape, which would otherwise press a button or end the dialog.
    void keyPressEvent(QKeyEvent* event) override;
    // Refuses to close while an operation runs.
    void closeEvent(QCloseEvent* event) override;
    // The menu's items are set by the state when the window shows.
    void showEvent(QShowEvent* event) override;
    // The Execution log takes what the window grew by.
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddControl(const DialogControl& control, const BaseUnits& base);
    // Places the menu bar, the controls' area and the list for the window's size.
    void LayOut();
    void OpenModFolder();
    void OpenLog();
    // Shows a text in a window of its own, made once and raised again.
    void ShowText(QPointer<TextWindow>& window, const QString& title, const QString& text);

    DialogActions actions_;
    QMenuBar* menuBar_ = nullptr;
    QWidget* content_ = nullptr;
    LogList* list_ = nullptr;
    std::array<QPushButton*, 5> buttons_{};
    QRect listAtTextSize_;  // the list's place when the controls' area has the layout's size
    QSize textSize_;        // the layout's size in pixels
    DialogState menuState_;  // the state the items were last set by
    QPointer<TextWindow> guide_;
    QPointer<TextWindow> log_;
};

}  // namespace zv::gui
