// The dialog's menu bar: the table's menus and items, greyed by their rules (while a command
// runs too), each item doing what it says; the window that grows with its log and keeps its
// place; the program's --help and --version.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "app/main_dialog.h"
#include "app/menu_bar.h"
#include "gui/log_list.h"
#include "gui/menu_bar.h"
#include "gui/text_window.h"
#include "gui/window_place.h"
#include "gui_fixture.h"
#include "support/temp_dir.h"

namespace zv::gui::test {
namespace {

// A menu's item texts as drawn, "-" for a separator.
QStringList DrawnTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions()) texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The same form as DrawnTexts, but from the table. Separators are kept as "-", so one that is
// missing or misplaced fails the comparison too.
QStringList TableTexts(const Menu& menu) {
    QStringList texts;
    for (const MenuItem& item : menu.items)
        texts << (item.id == IDM_SEPARATOR ? QStringLiteral("-") : QString::fromLatin1(ItemText(item)));
    return texts;
}

TEST_F(GuiTest, TheMenuBarDrawsTheTablesMenusWithTheirShortcuts) {
    StartDialog();
    const QList<QAction*> menus = window.MenuBar().actions();
    // Asserted rather than expected, because the loop below uses the table's indexes on the drawn
    // menus.
    ASSERT_EQ(menus.size(), static_cast<qsizetype>(MenuBar().size()));
    for (std::size_t i = 0; i < MenuBar().size(); ++i) {
        const Menu& table = MenuBar()[i];
        ASSERT_NE(menus[static_cast<qsizetype>(i)]->menu(), nullptr);
        EXPECT_EQ(menus[static_cast<qsizetype>(i)]->text(), QString::fromLatin1(table.title));
        EXPECT_EQ(DrawnTexts(*menus[static_cast<qsizetype>(i)]->menu()), TableTexts(table));
    }
    // Checked on the action itself, since a key named in an item's text does not work unless the
    // action has the shortcut.
    EXPECT_EQ(FindItem(window.MenuBar(), IDM_QUIT)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(FindItem(window.MenuBar(), IDM_USER_GUIDE)->shortcut(), QKeySequence(QStringLiteral("F1")));
}

TEST_F(GuiTest, ItemsAreGreyedWhileACommandRunsAndByTheFolderWhenAMenuOpens) {
    StartDialog();
    const auto enabled = [this](std::uint16_t id) { return FindItem(window.MenuBar(), id)->isEnabled(); };
    EXPECT_TRUE(enabled(IDM_OPEN_FOLDER));
    EXPECT_TRUE(enabled(IDC_PREVIEW_RENAME));
    EXPECT_FALSE(enabled(IDC_UNDO));      // no rename to take back
    EXPECT_FALSE(enabled(IDM_OPEN_LOG));  // no log yet
    std::vector<bool> whileAsked;
    // Runs while the file question is open and the worker waits for the answer, so the items are
    // read at a moment when the command is certain to be running.
    files.whileAsked = [&] {
        for (const std::uint16_t id : {IDM_OPEN_FOLDER, IDM_QUIT, IDC_CHECK, IDC_VERIFY, IDM_ABOUT})
            whileAsked.push_back(enabled(id));
    };
    files.replies.push_back("usage.txt");
    QTest::mouseClick(window.Button(IDC_REPORT), Qt::LeftButton);
    WaitForIdle();
    // In the order sampled above: the folder, quit and two command items are off, and only About
    // stays usable during a command.
    EXPECT_EQ(whileAsked, (std::vector<bool>{false, false, false, false, true}));
    EXPECT_TRUE(enabled(IDM_QUIT));  // back on with the buttons
    // The report wrote no log; a log written meanwhile shows when the File menu opens.
    dir.WriteFile("zorvalith.log", "x");
    QMenu& file = *window.MenuBar().actions()[0]->menu();
    // exec() below does not return until the menu closes, so the close is queued first and runs
    // from the menu's own event loop.
    QTimer::singleShot(0, &file, [&file] { file.close(); });
    file.exec();
    EXPECT_TRUE(enabled(IDM_OPEN_LOG));
}

TEST_F(GuiTest, ToolsItemsRunTheirCommandsIntoTheLog) {
    // The length is given because the text starts with a zero byte; without it the string would
    // end there and the file would be empty. The first four bytes, lowest first, are version
    // 0x100, and the rest are zero.
    dir.WriteFile("empty.bsa", std::string("\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12));
    StartDialog();
    files.replies.push_back("empty.bsa");
    FindItem(window.MenuBar(), IDC_LIST)->trigger();
    WaitForIdle();
    // The listing is now at the top, so the start-up lines were cleared before the command wrote.
    EXPECT_EQ(ListLines().front(), "Archive content:");
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].filters[0].pattern, "*.bsa");

    std::vector<std::uint16_t> asked;
    // Replaces the question for the check's options, so no dialog waits for a person. Empty
    // options mean the mod alone, and with no meshes in it the result is 0 references.
    window.Actions().askOptions = [&asked](const Command& command) {
        asked.push_back(command.id);
        return CommandOptions{};
    };
    FindItem(window.MenuBar(), IDC_CHECK)->trigger();
    WaitForIdle();
    EXPECT_EQ(asked, std::vector<std::uint16_t>{IDC_CHECK});
    EXPECT_EQ(ListLines(), std::vector<std::string>{"0 references checked, 0 missing"});
}

TEST_F(GuiTest, OpenModFolderSwitchesFoldersWithTheStartupLinesAgain) {
    const zv::test::TempDir other(false);
    other.MakeModFolders();
    other.WriteFile("Meshes/a.nif", "x");
    StartDialog();
    std::vector<QString> offered;
    std::vector<QString> kept;
    // Captured by reference in askFolder, so resetting it later turns the next question into a
    // Cancel.
    std::optional<QString> reply = QString::fromStdString(other.path().string());
    window.Actions().askFolder = [&](const QString&, const QString& folder) {
        offered.push_back(folder);
        return reply;
    };
    // Records each folder handed over to be remembered. The count below shows that a cancelled
    // question hands over none.
    window.Actions().keepFolder = [&kept](const QString& folder) { kept.push_back(folder); };

    FindItem(window.MenuBar(), IDM_OPEN_FOLDER)->trigger();
    // Checked with no WaitForIdle between: the switch is complete by the time trigger() returns.
    EXPECT_EQ(std::filesystem::current_path(), other.path());
    // Ten is the number of start-up lines, so the new folder's lines replaced the old ones instead
    // of following them. The assertion also guards the indexes 2 and 6 below.
    ASSERT_EQ(window.List().count(), 10);
    EXPECT_EQ(ListLines()[2], "Using " + other.path().string());
    EXPECT_EQ(ListLines()[6], "Found 1 mesh file(s)");
    // The question starts from the folder in use at that moment, which is the fixture's.
    EXPECT_EQ(offered, std::vector<QString>{QString::fromStdString(dir.path().string())});
    EXPECT_EQ(kept, std::vector<QString>{QString::fromStdString(other.path().string())});

    // Cancel keeps the folder and its lines.
    reply.reset();
    FindItem(window.MenuBar(), IDM_OPEN_FOLDER)->trigger();
    EXPECT_EQ(std::filesystem::current_path(), other.path());
    EXPECT_EQ(window.List().count(), 10);
    EXPECT_EQ(kept.size(), 1u);
    // The working directory belongs to the whole process, so it has to be put back before `other`
    // goes out of scope and later tests run.
    std::filesystem::current_path(dir.path());  // where the fixture's folder gives back
}

TEST_F(GuiTest, TheGuideTheLogAndTheAboutBoxOpenFromTheMenus) {
    StartDialog();
    window.Choose(IDM_USER_GUIDE);
    ASSERT_NE(window.GuideWindow(), nullptr);
    EXPECT_TRUE(window.GuideWindow()->isVisible());
    EXPECT_EQ(window.GuideWindow()->Text(), QString::fromUtf8(UserGuideText()));

    dir.WriteFile("zorvalith.log", "first line\r\nsecond line\r\n");
    window.Choose(IDM_OPEN_LOG);
    ASSERT_NE(window.LogWindow(), nullptr);
    EXPECT_EQ(window.LogWindow()->windowTitle(), QStringLiteral("zorvalith.log"));
    // The file's CRLF line ends show as plain newlines in the window.
    EXPECT_EQ(window.LogWindow()->Text(), QStringLiteral("first line\nsecond line\n"));
    // Opened again, it shows the log as it is now.
    dir.WriteFile("zorvalith.log", "new\r\n");
    window.Choose(IDM_OPEN_LOG);
    // Only the new content: the window reads the file again and replaces its text, without adding
    // to what it showed before.
    EXPECT_EQ(window.LogWindow()->Text(), QStringLiteral("new\n"));

    // Has to exist before the About box opens. The box holds up Choose until it is answered, and
    // the answerer presses Return from the event loop meanwhile.
    BoxAnswerer answerer([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    window.Choose(IDM_ABOUT);
    ASSERT_EQ(answerer.seen.size(), 1u);
    EXPECT_EQ(answerer.seen[0].title, QStringLiteral("About Zorvalith"));
    EXPECT_EQ(answerer.seen[0].text, QString::fromStdString(AboutText()));
    EXPECT_EQ(answerer.seen[0].icon, QMessageBox::Information);
}

TEST_F(GuiTest, QuitClosesTheIdleDialog) {
    StartDialog();
    window.Choose(IDM_QUIT);
    // No events are processed in between, so the window has to be hidden by the time Choose
    // returns.
    EXPECT_FALSE(window.isVisible());
}

TEST_F(GuiTest, TheLogGrowsWithTheWindowAndTheButtonsKeepTheirPlaces) {
    StartDialog();
    const QRect list = window.List().geometry();
    const QRect button = window.Button(IDC_BSA)->geometry();
    window.resize(window.size() + QSize(300, 200));
    QCoreApplication::processEvents();
    // Only the right and bottom edges move, by the same 300 and 200 pixels as the window; the top
    // left corner stays.
    EXPECT_EQ(window.List().geometry(), list.adjusted(0, 0, 300, 200));
    EXPECT_EQ(window.Button(IDC_BSA)->geometry(), button);
    // No smaller than the layout's size.
    window.resize(100, 100);
    QCoreApplication::processEvents();
    // The 100 by 100 request is raised to the minimum size. The window started at that size, so
    // the list must also be back at its first rectangle.
    EXPECT_EQ(window.size(), window.minimumSize());
    EXPECT_EQ(window.List().geometry(), list);
}

TEST_F(GuiTest, TheWindowsSizeAndPlaceAreKeptForTheNextRun) {
    const zv::test::TempDir config(false);
    QSettings settings(QString::fromStdString((config.path() / "zorvalith.conf").string()), QSettings::IniFormat);
    const QSize least = window.size();
    RestoreWindowPlace(window, settings);  // nothing kept: as made
    EXPECT_EQ(window.size(), least);
    StartDialog();
    // Larger than the minimum in both directions, so a restore that did nothing would leave `next`
    // at its starting size and fail the last check.
    window.resize(least + QSize(120, 80));
    QCoreApplication::processEvents();
    KeepWindowPlace(window, settings);

    // A second window stands for the next run. It is never shown, so the kept size must apply to a
    // window before it is first opened.
    DialogWindow next;
    RestoreWindowPlace(next, settings);
    EXPECT_EQ(next.size(), least + QSize(120, 80));
}

}  // namespace
}  // namespace zv::gui::test
