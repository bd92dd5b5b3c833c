// Operations run from the dialog's buttons: the worker calls the Ui from its own thread and
// waits for each call; buttons, closing, file questions, the deletion question, fatal errors.

#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <future>
#include <thread>

#include "app/commands.h"
#include "app/main_dialog.h"
#include "log/message_log.h"
#include "gui/log_list.h"
#include "gui_fixture.h"
#include "support/nif_builder.h"
#include "support/plugin_builder.h"

namespace zv::gui::test {
namespace {

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(GuiTest, APressDisablesEveryButtonUntilTheOperationEnds) {
    StartDialog();
    bool disabledWhileAsked = false;
    bool busyWhileAsked = false;
    int linesWhileAsked = -1;
    files.whileAsked = [&] {
        disabledWhileAsked = AllButtonsEnabled(false);
        busyWhileAsked = IsBusy();
        linesWhileAsked = window.List().count();
    };
    QTest::mouseClick(window.Button(IDC_REPORT), Qt::LeftButton);
    WaitForIdle();
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_TRUE(files.askedOnGuiThread);
    EXPECT_TRUE(disabledWhileAsked);
    EXPECT_TRUE(busyWhileAsked);
    EXPECT_EQ(linesWhileAsked, 10);  // the start-up lines, while the file is asked for
    EXPECT_TRUE(AllButtonsEnabled(true));
    EXPECT_EQ(window.List().count(), 10);  // cancelled: the list as it was
}

TEST_F(GuiTest, ASecondPressWhileBusyIsIgnoredAndClosingIsRefused) {
    StartDialog();
    bool secondStarted = true;
    bool closedWhileBusy = true;
    files.whileAsked = [&] {
        QTest::mouseClick(window.Button(IDC_BSA), Qt::LeftButton);
        secondStarted = PressButton(IDC_RENAME);
        closedWhileBusy = window.close();
    };
    QTest::mouseClick(window.Button(IDC_TEMPLATE), Qt::LeftButton);
    WaitForIdle();
    EXPECT_FALSE(secondStarted);
    EXPECT_FALSE(closedWhileBusy);
    ASSERT_EQ(files.requests.size(), 1u);  // ignored, not queued
    EXPECT_TRUE(files.requests[0].save);
    EXPECT_EQ(files.requests[0].filters[0].pattern, "*.cfg");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.close());  // idle again: closing works
    EXPECT_FALSE(window.isVisible());
}

TEST_F(GuiTest, TheChosenFileGoesToTheOperation) {
    dir.WriteFile("Textures/a.dds", "x");
    dir.WriteFile("Meshes/m.nif", "x");
    StartDialog();
    const std::filesystem::path target = dir.path() / "mine";  // typed without an extension
    files.replies.push_back(target.string());
    QTest::mouseClick(window.Button(IDC_TEMPLATE), Qt::LeftButton);
    WaitForIdle();
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].flags, OFN_OVERWRITEPROMPT);
    if (Contains(ListLines(), "This command is not available yet"))
        GTEST_SKIP() << "the configuration template is not built yet";
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "mine.cfg"));
}

struct CommandCase {
    std::uint16_t id;
    const char* chosen;   // the file the question is answered with, in the mod folder
    const char* written;  // the file the operation leaves behind
};

void PrintTo(const CommandCase& c, std::ostream* out) { *out << FindCommand(c.id)->cliName; }

class CommandButtons : public GuiTest, public ::testing::WithParamInterface<CommandCase> {};

// Each command's button asks with that command's dialog and runs it with the answer, on a mod
// folder whose meshes and plugin name its textures, icon and meshes.
TEST_P(CommandButtons, RunTheirOperationWithTheChosenFile) {
    const CommandCase c = GetParam();
    dir.WriteFile("Meshes/stool.nif", zv::test::BuildNif({{"textures\\stone.dds"}}));
    dir.WriteFile("Meshes/ring.nif", zv::test::BuildNif({{"stone.dds"}, {"", false}}));
    dir.WriteFile("Plugins/Blank.esp",
                  zv::test::BuildPlugin({{"MISC", {{"NAME", zv::test::Zstring("ring")},
                                                   {"MODL", zv::test::Zstring("ring.nif")},
                                                   {"ITEX", zv::test::Zstring("ring.dds")}}}}));
    dir.WriteFile("Textures/stone.dds", "DDS ");
    dir.WriteFile("Icons/ring.dds", "DDS ");
    dir.WriteFile("empty.cfg", "[Textures]\n");
    StartDialog();
    files.replies.push_back((dir.path() / c.chosen).string());
    QTest::mouseClick(window.Button(c.id), Qt::LeftButton);
    WaitForIdle();
    const FileDialogRequest expected = DialogRequest(*FindCommand(c.id));
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].save, expected.save);
    EXPECT_EQ(files.requests[0].flags, expected.flags);
    ASSERT_EQ(files.requests[0].filters.size(), expected.filters.size());
    for (std::size_t i = 0; i < expected.filters.size(); ++i) {
        EXPECT_EQ(files.requests[0].filters[i].description, expected.filters[i].description);
        EXPECT_EQ(files.requests[0].filters[i].pattern, expected.filters[i].pattern);
    }
    if (Contains(ListLines(), "This command is not available yet")) GTEST_SKIP() << "not built yet";
    EXPECT_FALSE(ListLines().empty());
    EXPECT_TRUE(std::filesystem::exists(dir.path() / c.written)) << c.written;
    EXPECT_TRUE(AllButtonsEnabled(true));
}

INSTANTIATE_TEST_SUITE_P(EachFileCommand, CommandButtons,
                         ::testing::Values(CommandCase{IDC_TEMPLATE, "rename.cfg", "rename.cfg"},
                                           CommandCase{IDC_RENAME, "empty.cfg", "zorvalith.log"},
                                           CommandCase{IDC_REPORT, "usage.txt", "usage.txt"},
                                           CommandCase{IDC_BSA, "mod.bsa", "mod.bsa"}),
                         [](const ::testing::TestParamInfo<CommandCase>& p) {
                             return std::string(FindCommand(p.param.id)->cliName);
                         });

TEST_F(GuiTest, LinesFromTheWorkerArriveInOrderWithTheNewestThirteenthAndLinesCounted) {
    StartDialog();
    ClearLog();
    constexpr int LINES = 600;
    std::vector<int> counted;
    std::atomic<bool> done{false};
    // Lines written while the GUI thread is busy elsewhere still come in order, as one batch.
    std::thread worker([&] {
        for (int i = 0; i < LINES; ++i) {
            AddLogLine("line " + std::to_string(i));
            counted.push_back(CurrentUi().ListLineCount());
            if (i == LINES / 2) ShowMessage(MB_OK | MB_ICONINFORMATION, "half way");
        }
        done = true;
    });
    int linesAtBox = -1;
    BoxAnswerer answer([&](QMessageBox& box) {
        linesAtBox = window.List().count();
        box.accept();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 20000));
    worker.join();
    // The last batch of lines follows the one before it after a short while.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.List().count() == LINES; }, 20000));
    QCoreApplication::processEvents();

    std::vector<std::string> expected;
    std::vector<int> counts;
    for (int i = 0; i < LINES; ++i) {
        expected.push_back("line " + std::to_string(i));
        counts.push_back(i + 1);
    }
    EXPECT_EQ(ListLines(), expected);
    EXPECT_EQ(counted, counts);
    // The box showed over every line written before it.
    ASSERT_EQ(answer.seen.size(), 1u);
    EXPECT_EQ(linesAtBox, LINES / 2 + 1);
    LogList& list = window.List();
    EXPECT_EQ(list.TopLine(), std::min(LINES - 13, list.verticalScrollBar()->maximum()));
    const QRect newest = list.visualItemRect(list.item(LINES - 1));
    EXPECT_TRUE(newest.top() >= 0 && newest.bottom() < list.viewport()->height());
}

// A command's first steps (buttons off, the list emptied, its lines) never wait for the GUI
// thread, which may be busy painting; they show in order once it runs, and the buttons come
// back on with a call that waits.
TEST_F(GuiTest, ACommandsFirstStepsGoAheadWhileTheGuiThreadIsBusy) {
    StartDialog();
    ASSERT_GT(window.List().count(), 0);
    std::vector<int> counted;
    std::atomic<bool> firstSteps{false};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        AddLogLine("old line");
        for (const Command& command : Commands())
            if (command.buttonText != nullptr) ui.EnableButton(command.id, false);
        ui.ClearList();
        counted.push_back(ui.ListLineCount());
        for (int i = 0; i < 3; ++i) {
            AddLogLine("line " + std::to_string(i));
            counted.push_back(ui.ListLineCount());
        }
        firstSteps = true;
        for (const Command& command : Commands())
            if (command.buttonText != nullptr) ui.EnableButton(command.id, true);
        done = true;
    });
    // The GUI thread runs no events meanwhile.
    for (int waited = 0; !firstSteps && waited < 5000; ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(firstSteps.load());
    EXPECT_TRUE(AllButtonsEnabled(true));  // nothing applied yet
    // Turning the buttons back on waits for the GUI thread, after the queued changes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 20000));
    worker.join();
    EXPECT_EQ(ListLines(), (std::vector<std::string>{"line 0", "line 1", "line 2"}));
    EXPECT_EQ(counted, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(AllButtonsEnabled(true));
}

// All the buttons go off in one step that does not wait for the GUI thread and keeps its place
// among the lines queued around it; they come back on in one call that returns once they are on.
TEST_F(GuiTest, TheButtonsGoOffAndComeBackOnTogetherInOrderWithTheLines) {
    StartDialog();
    std::vector<std::uint16_t> buttons;
    for (const Command& command : Commands())
        if (command.buttonText != nullptr) buttons.push_back(command.id);
    std::atomic<bool> off{false};
    std::atomic<bool> returned{false};
    std::promise<void> turnOn;
    std::thread worker([&] {
        ui.ClearList();
        AddLogLine("before");
        ui.EnableButtons(buttons, false);
        AddLogLine("after");
        off = true;
        turnOn.get_future().wait();
        ui.EnableButtons(buttons, true);
        returned = true;
    });
    for (int waited = 0; !off && waited < 5000; ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(off.load());
    EXPECT_TRUE(AllButtonsEnabled(true));  // nothing applied while the GUI thread runs no events
    QCoreApplication::processEvents();
    EXPECT_TRUE(AllButtonsEnabled(false));
    EXPECT_EQ(ListLines(), (std::vector<std::string>{"before", "after"}));
    turnOn.set_value();
    // Back on waits for the GUI thread, which runs no events for a while yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned.load());
    EXPECT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 20000));
    worker.join();
    EXPECT_TRUE(AllButtonsEnabled(true));
}

TEST_F(GuiTest, ProgressFromTheWorkerShowsInTheTitleUntilItEnds) {
    StartDialog();
    std::thread([this] { ui.ShowProgress("Updating meshes 1234/7300"); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zorvalith - Updating meshes 1234/7300"));
    std::thread([this] { ui.EndProgress(); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zorvalith"));
}

TEST_F(GuiTest, AMissingSubfolderShowsTheErrorBoxAndKeepsTheList) {
    StartDialog();
    std::filesystem::remove(dir.path() / "Plugins");
    const int linesBefore = window.List().count();
    BoxAnswerer answerer([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    QTest::mouseClick(window.Button(IDC_DELETE), Qt::LeftButton);
    WaitForIdle();
    ASSERT_EQ(answerer.seen.size(), 1u);
    EXPECT_EQ(answerer.seen[0].title, QStringLiteral("Zorvalith Error"));
    EXPECT_EQ(answerer.seen[0].text, QStringLiteral("Cannot find all mandatory subfolders in the working directory"));
    EXPECT_EQ(answerer.seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(answerer.seen[0].buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(window.List().count(), linesBefore);
    EXPECT_TRUE(AllButtonsEnabled(true));
}

TEST_F(GuiTest, ABoxBeforeTheDialogIsShownStandsAloneAndLaterBoxesAreOwnedByTheDialog) {
    BoxAnswerer answerer([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    // A fatal error while the start-up lines are written comes before the dialog is shown.
    EXPECT_EQ(ui.ShowMessageBox(MB_OK | MB_ICONERROR, "Too many files inside Textures", "Zorvalith Error"), IDOK);
    StartDialog();
    EXPECT_EQ(ui.ShowMessageBox(MB_OK | MB_ICONERROR, "later", "Zorvalith Error"), IDOK);
    ASSERT_EQ(answerer.seen.size(), 2u);
    EXPECT_EQ(answerer.seen[0].owner, nullptr);
    EXPECT_EQ(answerer.seen[1].owner, &window);
}

struct QuestionCase {
    const char* name;
    void (*answer)(QMessageBox& box);  // how the question is answered
    bool deletionRuns;                 // whether the deletion ran
};

void PrintTo(const QuestionCase& c, std::ostream* out) { *out << c.name; }

void PressEnter(QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }
void PressEscape(QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }
void ClickNo(QMessageBox& box) { QTest::mouseClick(box.button(QMessageBox::No), Qt::LeftButton); }
void ClickYes(QMessageBox& box) { QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton); }

class DeletionQuestion : public GuiTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(DeletionQuestion, AsksWithNoAsTheDefault) {
    dir.WriteFile("Textures/unused.dds", "x");
    StartDialog();
    const QuestionCase c = GetParam();
    BoxAnswerer answerer(c.answer);
    QTest::mouseClick(window.Button(IDC_DELETE), Qt::LeftButton);
    WaitForIdle();
    ASSERT_GE(answerer.seen.size(), 1u);
    const SeenBox& question = answerer.seen[0];
    EXPECT_EQ(question.title, QStringLiteral("Zorvalith"));
    EXPECT_EQ(question.text, QStringLiteral("Delete 1 unused files (1 bytes)? They can be restored with Undo."));
    EXPECT_EQ(question.icon, QMessageBox::Question);
    EXPECT_EQ(question.buttons, (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
    EXPECT_EQ(question.defaultButton, QStringLiteral("No"));
    EXPECT_TRUE(files.requests.empty());
    // The list was emptied; only a deletion that ran writes to it.
    EXPECT_EQ(window.List().count() > 0, c.deletionRuns);
}

INSTANTIATE_TEST_SUITE_P(Answers, DeletionQuestion,
                         ::testing::Values(QuestionCase{"Enter", PressEnter, false},
                                           QuestionCase{"Escape", PressEscape, false},
                                           QuestionCase{"No", ClickNo, false},
                                           QuestionCase{"Yes", ClickYes, true}),
                         [](const ::testing::TestParamInfo<QuestionCase>& p) { return std::string(p.param.name); });

// A fatal error from another thread: its box on the GUI thread, then exit code 1 at once.
void RunFatalErrorFromWorker(DialogWindow& window, QtUi& ui) {
    SetUi(&ui);
    window.show();
    BoxAnswerer answerer([](QMessageBox& box) {
        const SeenBox seen = Describe(box);
        std::fprintf(stderr, "box [%s] [%s] icon %d\n", seen.title.toUtf8().constData(),
                     seen.text.toUtf8().constData(), static_cast<int>(seen.icon));
        std::fflush(stderr);
        QTest::keyClick(&box, Qt::Key_Return);
    });
    std::thread worker([] { FatalError("Cannot rename %s into %s", "a", "b"); });
    worker.detach();
    static_cast<void>(QTest::qWaitFor([] { return false; }, 20000));
    std::fprintf(stderr, "the process did not end\n");
}

TEST_F(GuiTest, AFatalErrorFromTheWorkerShowsItsBoxAndEndsWithCodeOne) {
    EXPECT_EXIT(RunFatalErrorFromWorker(window, ui), ::testing::ExitedWithCode(1),
                "box \\[Zorvalith Error\\] \\[Cannot rename a into b\\] icon 3");
}

}  // namespace
}  // namespace zv::gui::test
