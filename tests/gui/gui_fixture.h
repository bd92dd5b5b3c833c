#pragma once
// A dialog on the offscreen platform over a small mod folder, its Ui with file questions
// answered from a queue, and helpers that wait for the worker and answer message boxes.

#include <QMessageBox>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "log/ui.h"
#include "gui/dialog_window.h"
#include "gui/qt_ui.h"
#include "support/temp_dir.h"
#include "tables/tables.h"

namespace zv::gui::test {

// File questions answered from a queue (nothing queued: cancelled); each request is kept, and
// an optional action runs while the question is open (the worker waits meanwhile).
struct FakeFiles {
    std::deque<std::optional<std::string>> replies;
    std::vector<FileDialogRequest> requests;
    std::function<void()> whileAsked;
    bool askedOnGuiThread = true;

    std::optional<std::string> Ask(const FileDialogRequest& request);
};

// What a message box showed when it was answered.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultButton;
    QStringList buttons;
    const QWidget* owner = nullptr;  // the window the box is modal over, if any
};

// Answers every message box that becomes the active modal window, from the event loop.
class BoxAnswerer {
public:
    // answer acts on the box (presses a key, clicks a button) once it is shown.
    explicit BoxAnswerer(std::function<void(QMessageBox&)> answer);
    std::vector<SeenBox> seen;

private:
    std::function<void(QMessageBox&)> answer_;
    QTimer timer_;
};

// Describes a box: title, text, icon, default button, buttons.
SeenBox Describe(const QMessageBox& box);

class GuiTest : public ::testing::Test {
protected:
    GuiTest();
    ~GuiTest() override;

    // Starts the dialog: the start-up lines written, the window shown.
    void StartDialog();
    // Waits, running the event loop, until no operation runs.
    void WaitForIdle();
    // The list's lines.
    std::vector<std::string> ListLines() const;
    // Whether every command button is enabled.
    bool AllButtonsEnabled(bool enabled) const;

    zv::test::TempDir dir;
    TablesLifetime tables;
    FakeFiles files;
    DialogWindow window;
    QtUi ui;
};

}  // namespace zv::gui::test
