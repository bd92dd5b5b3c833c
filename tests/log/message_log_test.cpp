/*
 * Checks where a message ends up: in the dialog's list, in the current file, in a message box, or
 * in the report of a fatal error. Most tests put a RecordingUi in place through a UiScope, act
 * through the log functions and read back the lines and boxes it recorded. Files opened under a
 * bare name are read back through TempDir once they are closed or the process that wrote them has
 * ended. A fatal error ends in one of three ways here: thrown by a diversion, thrown as
 * OperationRefused under a RefusalScope, or by exit code 1, which EXPECT_EXIT observes in a child
 * process.
 */
#include "log/message_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using test::RecordingUi;
using test::TempDir;
using test::UiScope;

TEST(PrintMessage, RoutesListFormatsToTheListAndOthersToTheFile) {
    TempDir dir;
    RecordingUi ui;
    UiScope scope(ui);
    PrintMessage("Renaming %s\n", "a.dds");  // no file current: dropped
    ASSERT_TRUE(OpenCurrentFile("out.log"));
    // The leading "!" picks the list; the text from the semicolon on and the blanks around the
    // rest are dropped, which leaves "Done".
    PrintMessage("!  Done ; a comment");
    // The "%s" inside the argument has to reach the file as it is, so the finished text must not
    // be used as a format again.
    PrintMessage("Renaming %s\n", "50%s.dds");
    // The cut at the semicolon comes after formatting: the one in the argument counts too, and
    // "Path a;b.dds" becomes "Path a".
    PrintMessage("!Path %s", "a;b.dds");
    PrintMessage("%s", "no line end");
    EXPECT_TRUE(CloseCurrentFile());
    EXPECT_FALSE(HasCurrentFile());
    EXPECT_EQ(ui.lines, (std::vector<std::string>{"Done", "Path a"}));
    // Each "\n" is written as "\r\n", and a message without a line end gets none added.
    EXPECT_EQ(dir.ReadFile("out.log"), "Renaming 50%s.dds\r\nno line end");
}

TEST(PrintMessage, NeverCutsALongMessage) {
    TempDir dir;
    RecordingUi ui;
    UiScope scope(ui);
    const std::string longName(1500, 'n');
    ASSERT_TRUE(OpenCurrentFile("out.log"));
    PrintMessage("File %s\n", longName.c_str());
    CloseCurrentFile();
    // With the file closed the list still takes its message, so both routes are tried with 1505
    // characters.
    PrintMessage("!File %s", longName.c_str());
    EXPECT_EQ(dir.ReadFile("out.log"), "File " + longName + "\r\n");
    ASSERT_EQ(ui.lines.size(), 1u);
    EXPECT_EQ(ui.lines[0], "File " + longName);
}

TEST(AddLogLine, SetsTheExtentOnceAndKeepsTheNewestLineThirteenth) {
    RecordingUi ui;
    UiScope scope(ui);
    AddLogLine("first");
    EXPECT_EQ(ui.horizontalExtent, 768);
    // Wiping the recorded extent makes a second setting visible: it must stay 0 until ClearLog
    // makes the next line a first one again.
    ui.horizontalExtent = 0;
    for (int i = 2; i <= 12; ++i) AddLogLine("line");
    EXPECT_EQ(ui.topLine, 0);
    EXPECT_EQ(ui.horizontalExtent, 0);
    AddLogLine("13th");
    EXPECT_EQ(ui.topLine, 0);
    for (int i = 14; i <= 20; ++i) AddLogLine("line");
    // With 20 lines the newest has index 19, and 19 - 12 = 7 puts it thirteenth from the top; 13
    // lines still fit from 0.
    EXPECT_EQ(ui.topLine, 7);
    ClearLog();
    EXPECT_TRUE(ui.lines.empty());
    AddLogLine("again");
    EXPECT_EQ(ui.horizontalExtent, 768);
}

TEST(AddLogLine, DoesNothingBeforeTheDialogExists) {
    // Without a Ui each call has to return quietly; reaching SUCCEED is the whole check.
    SetUi(nullptr);
    AddLogLine("lost");
    ClearLog();
    PrintMessage("!lost too");
    SUCCEED();
}

TEST(ShowMessage, FormatsIntoABoxTitledZorvalith) {
    RecordingUi ui;
    UiScope scope(ui);
    // The queued answer is what the box returns, and ShowMessage must hand it on unchanged.
    ui.QueueBoxAnswer(IDYES);
    EXPECT_EQ(ShowMessage(MB_YESNO | MB_ICONQUESTION, "Delete %u files?", 3u), IDYES);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Delete 3 files?");
    EXPECT_EQ(ui.boxes[0].title, "Zorvalith");
    EXPECT_EQ(ui.boxes[0].type, MB_YESNO | MB_ICONQUESTION);
}

using FatalErrorDeathTest = ::testing::Test;

// A diversion takes the fatal errors of its own thread, unreported, for as long as it lives;
// the one made last holds, and the one before it holds again once it ends.
TEST(FatalDiversion, TakesTheFatalErrorsOfItsThreadUnreportedWhileItLives) {
    struct Diverted {
        FatalReport report;
        // Tells which of the two nested handlers took the error.
        int by;
    };
    RecordingUi ui;
    UiScope scope(ui);
    const RefusalScope refusal;  // what is reported ends as a refusal, not the process
    const FatalDiversion outer([](FatalReport report) { throw Diverted{std::move(report), 1}; });
    {
        const FatalDiversion inner([](FatalReport report) { throw Diverted{std::move(report), 2}; });
        try {
            FatalErrorBecause("Permission denied", "Cannot read file %s", "a.nif");
            ADD_FAILURE() << "not diverted";
        } catch (const Diverted& diverted) {
            EXPECT_EQ(diverted.by, 2);
            EXPECT_EQ(diverted.report.message, "Cannot read file a.nif");
            EXPECT_EQ(diverted.report.reason, "Permission denied");
        }
        // Another thread's errors are its own: reported there.
        bool refused = false;
        std::thread([&refused] {
            // An exception that leaves a thread's function ends the process, so the refusal is
            // raised and caught inside the thread.
            const RefusalScope there;
            try {
                FatalError("Cannot read file %s", "b.nif");
            } catch (const OperationRefused&) {
                refused = true;
            }
        }).join();
        EXPECT_TRUE(refused);
        // The one box is the other thread's; the diverted error before it showed none.
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, "Cannot read file b.nif");
    }
    // The inner diversion has ended with its block, so the outer one takes this error.
    try {
        FatalError("Cannot read file %s", "c.nif");
        ADD_FAILURE() << "not diverted";
    } catch (const Diverted& diverted) {
        EXPECT_EQ(diverted.by, 1);
        EXPECT_EQ(diverted.report.reason, "");
    }
    // ReportFatal reports even while the outer diversion lives: it adds the second box and ends as
    // a refusal.
    EXPECT_THROW(ReportFatal(FatalReport{"Cannot read file d.nif", ""}), OperationRefused);
    EXPECT_EQ(ui.boxes.size(), 2u);
}

TEST(FatalErrorDeathTest, WritesTheAbortBlockAndExitsWithOne) {
    TempDir dir;
    // The child's memory is lost when it exits, so only its stderr, its exit code and the files it
    // leaves can be checked.
    EXPECT_EXIT(
        {
            OpenCurrentFile(LOG_FILE_NAME);
            PrintMessage("Renaming a\n");
            FatalError("Cannot rename %s into %s", "a", "b");
        },
        ::testing::ExitedWithCode(1),
        "^Cannot rename a into b\n\nDo not forget to check log file zorvalith.log\n$");
    EXPECT_EQ(dir.ReadFile("zorvalith.log"),
              "Renaming a\r\n\r\nERROR: Cannot rename a into b\r\n\r\nOperation has been aborted.\r\n"
              "Any modified files can no longer be trusted - please, delete them!\r\n");
}

TEST(FatalErrorDeathTest, TheBoxNamesTheLogAlsoWhenTheReportIsCurrent) {
    TempDir dir;
    EXPECT_EXIT(
        {
            OpenCurrentFile("usage.txt");
            FatalError("Cannot read file %s", "Plugins\\a.esp");
        },
        ::testing::ExitedWithCode(1),
        "^Cannot read file Plugins\\\\a.esp\n\nDo not forget to check log file zorvalith.log\n$");
    // The abort block goes to the file that is current, here the report, while the box still names
    // the log, which is not created for it.
    EXPECT_EQ(dir.ReadFile("usage.txt"),
              "\r\nERROR: Cannot read file Plugins\\a.esp\r\n\r\nOperation has been aborted.\r\n"
              "Any modified files can no longer be trusted - please, delete them!\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / LOG_FILE_NAME));
}

TEST(FatalErrorDeathTest, EndsTheProcessFromTheWorkerWithEveryOpenFileFlushed) {
    TempDir dir;
    EXPECT_EXIT(
        {
            std::FILE* other = std::fopen("other.txt", "wb");
            std::fputs("buffered", other);
            std::thread([] { FatalError("Cannot write file %s", "x"); }).join();
        },
        ::testing::ExitedWithCode(1), "^Cannot write file x\n$");
    EXPECT_EQ(dir.ReadFile("other.txt"), "buffered");
}

TEST(FatalErrorDeathTest, WithoutAFileShowsTheBareMessage) {
    EXPECT_EXIT(FatalError("Cannot create log file %s", LOG_FILE_NAME), ::testing::ExitedWithCode(1),
                "^Cannot create log file zorvalith.log\n$");
}

TEST(FatalErrorDeathTest, ShowsTheBoxThroughTheDialog) {
    // The box is shown through the port before the exit: a port that prints proves it.
    struct PrintingUi : RecordingUi {
        int ShowMessageBox(unsigned type, const std::string& text, const std::string& title) override {
            // Lines recorded in the child could not be read here, so the box is printed to stderr,
            // with its type in hex.
            std::fprintf(stderr, "[%s|%x] %s", title.c_str(), type, text.c_str());
            return IDOK;
        }
    };
    EXPECT_EXIT(
        {
            PrintingUi ui;
            SetUi(&ui);
            FatalError("Too many files inside %s", "Textures");
        },
        ::testing::ExitedWithCode(1), "^\\[Zorvalith Error\\|10\\] Too many files inside Textures$");
}

}  // namespace
}  // namespace zv
