// The Execution log's context menu: the table's menu commands in order, opened by a right click
// and by the menu key, each item starting its command; and the rename's preview through it.

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <QDir>
#include <QSettings>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "gui/game_data.h"
#include "gui/log_list.h"
#include "gui/log_menu.h"
#include "support/nif_builder.h"
#include "gui_fixture.h"

namespace zv::gui::test {
namespace {

// Drives the log's context menu, the commands started from it, and the folder question of the
// reference check. Menus come from MakeLogMenu or from events sent to the list; an item is found
// by its text and triggered, WaitForIdle runs the event loop until the command ends, and the
// list's lines are then the result. File questions take their answers from the fixture's queue, so
// a reply must be queued before the trigger. The folder question is also tested without a dialog,
// against a settings file in a temporary folder.
QStringList Texts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* item : menu.actions()) texts << item->text();
    return texts;
}

// Built from the command table, so a command added there is expected in the menu too. Callers
// compare whole lists, which checks the order as well as the texts.
QStringList TableMenuTexts() {
    QStringList texts;
    for (const Command* command : LogMenuCommands()) texts << QString::fromLatin1(command->menuText);
    return texts;
}

// Runs `open` and returns the texts of the menu that it pops up, closing the menu.
QStringList PoppedUpMenu(const std::function<void()>& open) {
    QStringList seen;
    QTimer poll;
    int tries = 0;
    // Connected and started before open() is called: if open() blocks until the menu closes, only
    // a timer firing in the menu's own event loop can read and close it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen = Texts(*menu);
            menu->close();
        }
        // With no menu the 501st tick gives up, after about five seconds at 10 ms each, and the
        // result is empty. A menu without items counts as not seen, so polling goes on.
        if (!seen.isEmpty() || ++tries > 500) poll.stop();
    });
    poll.start(10);
    // open() may also return with the menu still up or yet to come. The loop below then keeps
    // events running until the poll has finished, since the timer dies with this function.
    open();
    while (poll.isActive()) QTest::qWait(10);
    return seen;
}

TEST_F(GuiTest, TheLogMenuHoldsThePreviewAndTheUndoAmongTheTablesMenuCommands) {
    StartDialog();
    const auto menu = MakeLogMenu(&window);
    EXPECT_EQ(Texts(*menu), TableMenuTexts());
    // Both sides of the comparison above come from the same table, so it would still pass if the
    // table lost an entry. These two lines name the items that must be there.
    EXPECT_TRUE(Texts(*menu).contains("Preview rename..."));
    EXPECT_TRUE(Texts(*menu).contains("Undo last change"));
    // On by the Tools menu's rules: nothing to take back yet.
    for (const QAction* item : menu->actions())
        EXPECT_EQ(item->isEnabled(), item->text() != "Undo last change") << item->text().toStdString();
}

TEST_F(GuiTest, ARightClickAndTheMenuKeyOpenTheLogMenu) {
    StartDialog();
    LogList& list = window.List();
    list.setFocus();
    const QPoint at(20, 20);
    EXPECT_EQ(PoppedUpMenu([&] {
                  QContextMenuEvent click(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
                  // sendEvent delivers before it returns, so an event on the stack is enough. It
                  // goes to the viewport, which is the widget that gets the mouse in a scroll
                  // area, and `at` is in its coordinates.
                  QApplication::sendEvent(list.viewport(), &click);
              }),
              TableMenuTexts());
    EXPECT_EQ(PoppedUpMenu([&] {
                  QContextMenuEvent key(QContextMenuEvent::Keyboard, at, list.viewport()->mapToGlobal(at));
                  QApplication::sendEvent(list.viewport(), &key);
              }),
              TableMenuTexts());
}

TEST_F(GuiTest, PreviewRenamePutsThePlanIntoTheLogAndChangesNothing) {
    dir.WriteFile("Textures/a.dds", "a");
    dir.WriteFile("mod.cfg", "[Textures]\na.dds new\\b.dds\n");
    StartDialog();
    // Queued before the trigger, because a question that finds the queue empty counts as
    // cancelled.
    files.replies.push_back("mod.cfg");
    const auto menu = MakeLogMenu(&window);
    const auto items = menu->actions();
    const auto preview = std::find_if(items.begin(), items.end(),
                                      [](const QAction* item) { return item->text() == "Preview rename..."; });
    ASSERT_NE(preview, items.end());

    (*preview)->trigger();
    WaitForIdle();

    // The one entry moves a.dds into a folder that does not exist yet, which gives one FOLDER line
    // and one MOVE line. There are no meshes or plugins here, so both rewrite counts are 0.
    EXPECT_EQ(ListLines(), (std::vector<std::string>{"Scanning files...", "FOLDER Textures\\new",
                                                     "MOVE Textures\\a.dds -> Textures\\new\\b.dds",
                                                     "Plan: 1 moves, 1 new folders, 0 meshes and 0 plugins to rewrite"}));
    // The file still being at its old path with its old content shows that the plan was only
    // written out.
    EXPECT_EQ(dir.ReadFile("Textures/a.dds"), "a");
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_FALSE(files.requests[0].save);
}

// The menu item of a text.
QAction* Item(const QMenu& menu, const QString& text) {
    for (QAction* item : menu.actions())
        if (item->text() == text) return item;
    // Null when no item has the text, so callers assert on the result before they trigger it.
    return nullptr;
}

TEST_F(GuiTest, CheckMissingReferencesAsksForTheGameDataFirstAndPutsTheMissingNamesIntoTheLog) {
    const auto mesh = zv::test::BuildNif({{"wood.dds"}, {"Textures\\moss.tga"}});
    // Copied by iterator range, so zero bytes inside the mesh do not cut the string short.
    dir.WriteFile("Meshes/chair.nif", std::string(mesh.begin(), mesh.end()));
    dir.WriteFile("Textures/wood.dds", "t");
    const zv::test::TempDir game(false);
    // The mesh asks for Textures\moss.tga and the game holds textures/moss.dds. The second case
    // expects this to count as found, in spite of the other extension and the folder's lower case.
    game.WriteFile("textures/moss.dds", "t");
    StartDialog();
    struct Case {
        std::optional<std::string> folder;  // the game's data folder chosen, or cancelled
        std::vector<std::string> lines;
    };
    // The mod alone has wood.dds but no moss, so one of the two references is missing; with the
    // game's folder added, none is.
    const Case cases[] = {
        {std::nullopt, {"MISSING  TEXTURE  Textures\\moss.tga  <- Meshes\\chair.nif", "2 references checked, 1 missing"}},
        {game.path().string(), {"2 references checked, 0 missing"}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint16_t> asked;
        const auto menu = MakeLogMenu(&window, [&](const Command& command) {
            asked.push_back(command.id);
            CommandOptions options;
            // Without a folder the options stay empty. This stands for a cancelled question, and
            // the check still runs, over the mod alone.
            if (c.folder) options.given.emplace_back("--data", *c.folder);
            return options;
        });
        QAction* check = Item(*menu, QStringLiteral("Check missing references..."));
        ASSERT_NE(check, nullptr);
        check->trigger();
        WaitForIdle();
        // Exactly one entry: the options are asked for once per trigger, and for this command.
        EXPECT_EQ(asked, std::vector<std::uint16_t>{IDC_CHECK});
        // An exact match, so neither the start-up lines nor the previous case's lines may remain
        // in the list.
        EXPECT_EQ(ListLines(), c.lines);
        EXPECT_TRUE(files.requests.empty());  // no file question
    }
}

// The check's folder question: the folder chosen last offered first, the choice remembered,
// Cancel the mod alone with the setting kept.
TEST(CheckOptions, OfferTheLastDataFolderAndRememberTheChoice) {
    const zv::test::TempDir config(false);
    const zv::test::TempDir data(false);
    const QString dataFolder = QString::fromStdString(data.path().string());
    // An INI file in the temporary folder, so the test neither reads nor changes the settings of
    // the user who runs it.
    QSettings settings(QString::fromStdString((config.path() / "zorvalith.conf").string()), QSettings::IniFormat);
    struct Asked {
        QString title;
        QString offered;
    };
    std::vector<Asked> asked;
    // The chooser captures this by reference, so changing it sets the answer to the next question.
    std::optional<QString> reply = dataFolder;
    const FolderAsker chooser = [&](const QString& title, const QString& offered) {
        asked.push_back({title, offered});
        return reply;
    };

    CommandOptions options = AskCheckOptions(settings, chooser);
    EXPECT_EQ(options.Values("--data"), std::vector<std::string>{data.path().string()});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QString::fromLatin1(CHOOSE_GAME_DATA_TITLE));
    EXPECT_EQ(asked[0].offered, QDir::currentPath());  // nothing remembered yet
    EXPECT_EQ(settings.value(GAME_DATA_KEY).toString(), dataFolder);

    // An empty reply is Cancel: no --data value is given, yet the folder remembered before is
    // still offered and stays stored.
    reply.reset();
    options = AskCheckOptions(settings, chooser);
    EXPECT_TRUE(options.given.empty());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].offered, dataFolder);
    EXPECT_EQ(settings.value(GAME_DATA_KEY).toString(), dataFolder);

    // A remembered folder that no longer exists must not be offered; the question falls back to
    // the current folder, as on the first run.
    settings.setValue(GAME_DATA_KEY, QStringLiteral("/no/such/folder"));
    AskCheckOptions(settings, chooser);
    EXPECT_EQ(asked[2].offered, QDir::currentPath());
}

TEST_F(GuiTest, VerifyBsaArchiveAsksForAnArchiveAndWritesItsLinesToTheLog) {
    // Version 0x200: the header of an archive that this tool does not read.
    dir.WriteFile("other.bsa", std::string("\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12));
    StartDialog();
    files.replies.push_back((dir.path() / "other.bsa").string());
    const auto menu = MakeLogMenu(&window);
    QAction* verify = Item(*menu, QStringLiteral("Verify BSA archive..."));
    ASSERT_NE(verify, nullptr);

    verify->trigger();
    WaitForIdle();

    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_FALSE(files.requests[0].save);
    EXPECT_EQ(files.requests[0].filters[0].description, "BSA Archives (*.bsa)");
    EXPECT_EQ(files.requests[0].filters[0].pattern, "*.bsa");
    // The version is printed in hexadecimal: the bytes 00 02 00 00, lowest first, are 0x200 and
    // appear as 200. The unreadable archive counts as one problem with no files checked.
    EXPECT_EQ(ListLines(), (std::vector<std::string>{"ERROR: Unsupported version 200 of the BSA file",
                                                     "0 files checked, 1 problems found"}));
    // A command that ends with an error must still give the buttons back.
    EXPECT_TRUE(AllButtonsEnabled(true));
}

}  // namespace
}  // namespace zv::gui::test
