// The file dialogs of the commands: type lists, modes and flags, and names kept as typed.

#include <QComboBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTest>

#include <filesystem>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "gui/file_dialog.h"
#include "gui_fixture.h"
#include "support/temp_dir.h"

namespace zv::gui {
namespace {

// Only the descriptions are taken, in their order, because that is the form in which the dialog
// returns its name filters.
QStringList ToQt(const std::vector<FileFilter>& filters) {
    QStringList texts;
    for (const FileFilter& f : filters) texts << QString::fromStdString(f.description);
    return texts;
}

// The dialog's file type list: the combo box that holds the type entries.
QComboBox* TypeCombo(QFileDialog& dialog) {
    // The dialog has other combo boxes, such as the one for the folder, so the right one is
    // recognised by its first entry being the first name filter.
    for (QComboBox* combo : dialog.findChildren<QComboBox*>())
        if (combo->count() > 0 && combo->itemText(0) == dialog.nameFilters().value(0)) return combo;
    // Callers have to check for null before they send keys to the result.
    return nullptr;
}

// Presses the dialog's accepting button, as Enter in its name field would.
void Accept(QFileDialog& dialog) { static_cast<QDialog&>(dialog).accept(); }

TEST(FileDialogs, EachCommandAsksWithItsTypesModeAndFlags) {
    for (const Command& command : Commands()) {
        // Commands that ask for no file have no request to test.
        if (command.ask != CommandAsk::SaveFile && command.ask != CommandAsk::OpenFile) continue;
        SCOPED_TRACE(command.cliName);
        const FileDialogRequest request = DialogRequest(command);
        QFileDialog dialog;
        ConfigureFileDialog(dialog, request);
        const QStringList expected = {QString::fromLatin1(command.filterDescription), QStringLiteral("All Files (*.*)")};
        EXPECT_EQ(dialog.nameFilters(), expected);
        EXPECT_EQ(ToQt(request.filters), expected);
        // The command's own type comes first and is the one selected when the dialog opens.
        EXPECT_EQ(dialog.selectedNameFilter(), expected.front());
        // The tests below reach into the dialog's child widgets, which exist only in Qt's own
        // dialog and not in the platform's.
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_TRUE(dialog.defaultSuffix().isEmpty());
        if (command.ask == CommandAsk::SaveFile) {
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
            // With this option off, the dialog asks before an existing file is chosen for saving.
            EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save As"));
        } else {
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
            EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open"));
        }
    }
}

TEST(FileDialogs, ANameTypedWithoutExtensionStaysWithoutOne) {
    zv::test::TempDir dir;
    QFileDialog dialog;
    ConfigureFileDialog(dialog, DialogRequest(*FindCommand(IDC_TEMPLATE)));
    // Unlike exec, open returns at once, so the test can go on and operate the dialog.
    dialog.open();
    dialog.selectFile(QStringLiteral("mine"));
    // QFileDialog declares accept as protected, so the helper calls it through QDialog, where it
    // is public. The call is virtual and still runs the file dialog's own checks.
    Accept(dialog);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // Comparing paths instead of strings keeps a different separator from counting as a
    // difference.
    EXPECT_EQ(std::filesystem::path(dialog.selectedFiles().value(0).toStdString()), dir.path() / "mine");
}

TEST(FileDialogs, ChoosingAllFilesKeepsTheTypedNameAndListsFilesWithoutExtension) {
    zv::test::TempDir dir;
    dir.WriteFile("noext", "x");
    QFileDialog dialog;
    ConfigureFileDialog(dialog, DialogRequest(*FindCommand(IDC_REPORT)));
    dialog.show();
    dialog.selectFile(QStringLiteral("report.txt"));
    QComboBox* types = TypeCombo(dialog);
    ASSERT_NE(types, nullptr);
    // A key press counts as a choice by the user. Setting the index in code would not emit the
    // combo box's activated signal.
    QTest::keyClick(types, Qt::Key_Down);
    EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("All Files (*.*)"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    // The pattern has to be a lone asterisk: read literally, *.* demands a dot and would hide
    // noext.
    EXPECT_EQ(model->nameFilters(), QStringList{QStringLiteral("*")});
    Accept(dialog);
    EXPECT_EQ(std::filesystem::path(dialog.selectedFiles().value(0).toStdString()), dir.path() / "report.txt");
}

TEST(FileDialogs, TheOpenDialogRefusesAFileThatDoesNotExist) {
    zv::test::TempDir dir;
    dir.WriteFile("real.cfg", "[Textures]\n");
    QFileDialog dialog;
    ConfigureFileDialog(dialog, DialogRequest(*FindCommand(IDC_RENAME)));
    dialog.open();
    dialog.selectFile(QStringLiteral("missing.cfg"));
    {
        // The answerer must exist before Accept is called, since the message box holds up that
        // call until it is closed.
        test::BoxAnswerer answerer([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
        Accept(dialog);  // the dialog says the file is not there and stays open
        EXPECT_EQ(answerer.seen.size(), 1u);
    }
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The same dialog is used again, which shows that the refusal left it in working order.
    dialog.selectFile(QStringLiteral("real.cfg"));
    Accept(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(std::filesystem::path(dialog.selectedFiles().value(0).toStdString()), dir.path() / "real.cfg");
}

}  // namespace
}  // namespace zv::gui
