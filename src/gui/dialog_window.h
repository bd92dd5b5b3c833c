#pragma once
// The main dialog's window: the controls where the layout puts them, the buttons wired to the
// dialog logic, Enter and Escape without effect, closing refused while an operation runs.

#include <QDialog>

#include <array>
#include <cstdint>

class QPushButton;

namespace zv::gui {

class LogList;
struct DialogControl;
struct BaseUnits;

class DialogWindow : public QDialog {
    Q_OBJECT

public:
    explicit DialogWindow(QWidget* parent = nullptr);

    // The Execution log list.
    LogList& List() const { return *list_; }
    // A command button by its id, or none.
    QPushButton* Button(std::uint16_t id) const;

protected:
    // Swallows Enter and Escape, which would otherwise press a button or end the dialog.
    void keyPressEvent(QKeyEvent* event) override;
    // Refuses to close while an operation runs.
    void closeEvent(QCloseEvent* event) override;

private:
    void AddControl(const DialogControl& control, const BaseUnits& base);

    LogList* list_ = nullptr;
    std::array<QPushButton*, 5> buttons_{};
};

}  // namespace zv::gui
