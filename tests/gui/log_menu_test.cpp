// The Execution log's context menu: the table's menu commands in order, opened by a right click
// and by the menu key, each item starting its command; and the rename's preview through it.

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include "app/commands.h"
#include "gui/log_list.h"
#include "gui/log_menu.h"
#include "gui_fixture.h"

namespace zv::gui::test {
namespace {

QStringList Texts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* item : menu.actions()) texts << item->text();
    return texts;
}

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
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen = Texts(*menu);
            menu->close();
        }
        if (!seen.isEmpty() || ++tries > 500) poll.stop();
    });
    poll.start(10);
    open();
    while (poll.isActive()) QTest::qWait(10);
    return seen;
}

TEST_F(GuiTest, TheLogMenuHoldsThePreviewAndTheUndoAmongTheTablesMenuCommands) {
    StartDialog();
    const auto menu = MakeLogMenu(&window);
    EXPECT_EQ(Texts(*menu), TableMenuTexts());
    EXPECT_TRUE(Texts(*menu).contains("Preview rename..."));
    EXPECT_TRUE(Texts(*menu).contains("Undo last rename"));
    for (const QAction* item : menu->actions()) EXPECT_TRUE(item->isEnabled());
}

TEST_F(GuiTest, ARightClickAndTheMenuKeyOpenTheLogMenu) {
    StartDialog();
    LogList& list = window.List();
    list.setFocus();
    const QPoint at(20, 20);
    EXPECT_EQ(PoppedUpMenu([&] {
                  QContextMenuEvent click(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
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
    files.replies.push_back("mod.cfg");
    const auto menu = MakeLogMenu(&window);
    const auto items = menu->actions();
    const auto preview = std::find_if(items.begin(), items.end(),
                                      [](const QAction* item) { return item->text() == "Preview rename..."; });
    ASSERT_NE(preview, items.end());

    (*preview)->trigger();
    WaitForIdle();

    EXPECT_EQ(ListLines(), (std::vector<std::string>{"Scanning files...", "FOLDER Textures\\new",
                                                     "MOVE Textures\\a.dds -> Textures\\new\\b.dds",
                                                     "Plan: 1 moves, 1 new folders, 0 meshes and 0 plugins to rewrite"}));
    EXPECT_EQ(dir.ReadFile("Textures/a.dds"), "a");
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_FALSE(files.requests[0].save);
}

}  // namespace
}  // namespace zv::gui::test
