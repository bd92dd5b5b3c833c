/*
 * Runs the dialog's start-up, its button presses and its commands without a window. Each test that
 * needs a folder works in a temporary one that is also the working directory, and a recording Ui,
 * installed by a scope object, collects the lines, boxes, file dialogs and button calls that the
 * assertions then read. Most command tests call the worker steps directly and check the returned
 * result; one goes through a real button press and has to synchronise with the worker. Folder, Ui
 * and scope must exist before any dialog call, and answers to questions must be queued before the
 * command that asks them.
 */
#include "app/main_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "app/commands.h"
#include "log/message_log.h"
#include "work/scheduler.h"
#include "platform/fs.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "tables/tables.h"

namespace zv {
namespace {

using test::RecordingUi;
using test::TempDir;
using test::UiScope;

// Frames the given count lines with the fixed text: four lines before them and two after. Four
// counts therefore make ten lines, the size other tests check. Warnings and errors belong in
// counts too, at the place where they are expected.
std::vector<std::string> StartupLines(const std::string& directory, const std::vector<std::string>& counts) {
    std::vector<std::string> lines{"Zorvalith v1.05 by Lanterfold", "", "Using " + directory, ""};
    lines.insert(lines.end(), counts.begin(), counts.end());
    lines.push_back("");
    lines.push_back("Please READ documentation (zorvalith.txt) before running this program");
    return lines;
}

// Of the four texture files, a.dds and old/b.dds count, while .hidden.dds and everything under
// .svn do not, which gives 2. Plugins stops at its top level, so old/b.esp is left out and the
// result is 1.
TEST(StartupLines, CountFilesWithoutDotNamesAndPluginsWithoutSubfolders) {
    TempDir dir;
    dir.MakeModFolders();
    dir.WriteFile("Textures/a.dds", "");
    dir.WriteFile("Textures/old/b.dds", "");
    dir.WriteFile("Textures/.hidden.dds", "");
    dir.WriteFile("Textures/.svn/c.dds", "");
    dir.WriteFile("Plugins/a.esp", "");
    dir.WriteFile("Plugins/old/b.esp", "");
    dir.WriteFile("Meshes/x.nif", "");  // counted whatever its content
    RecordingUi ui;
    UiScope scope(ui);
    InitDialog(ui);
    EXPECT_EQ(ui.lines, StartupLines(dir.path().string(), {"Found 0 icon file(s)", "Found 2 texture file(s)",
                                                           "Found 1 mesh file(s)", "Found 1 ESP/ESM file(s)"}));
}

TEST(StartupLines, WarnOfSkippedEntriesInWalkOrderAndCountListedFilesOnly) {
    TempDir dir;
    dir.MakeModFolders();
    dir.WriteFile("Textures/a.dds", "");
    // Where the backslash is a separator, this name would mean a file ring.tga in a folder furn,
    // and the warning under test could not arise.
    if (std::filesystem::path("furn\\ring.tga").has_parent_path()) GTEST_SKIP() << "a backslash separates folders here";
    std::ofstream(dir.path() / "Textures/furn\\ring.tga") << "";  // a name, not a folder and a name
    std::error_code noLinks;
    // The target is relative to the link's own folder, so Textures/up leads back to the mod
    // folder. A walk that followed it would come round to Textures again.
    std::filesystem::create_symlink("..", dir.path() / "Textures/up", noLinks);
    // The second link is tried only if the first was made, so one error code tells whether either
    // failed. Its target does not exist, which makes old.esp a dangling link.
    if (!noLinks) std::filesystem::create_symlink("gone.esp", dir.path() / "Plugins/old.esp", noLinks);
    if (noLinks) GTEST_SKIP() << "this system makes no symbolic links";
    RecordingUi ui;
    UiScope scope(ui);
    InitDialog(ui);
    // Each warning stands before the count of its own folder. Textures has three entries, two of
    // them skipped, hence 1; the only entry in Plugins is the dangling link, hence 0.
    EXPECT_EQ(ui.lines, StartupLines(dir.path().string(),
                                     {"Found 0 icon file(s)", "WARNING! Skipped Textures\\furn\\ring.tga - its name holds a backslash",
                                      "WARNING! Skipped Textures\\up - it is a link to a folder", "Found 1 texture file(s)",
                                      "Found 0 mesh file(s)", "WARNING! Skipped Plugins\\old.esp - it is not a regular file",
                                      "Found 0 ESP/ESM file(s)"}));
}

// The start-up folders listed ahead of the lines, on that many threads.
class StartupCountsAhead : public testing::TestWithParam<unsigned> {
protected:
    StartupCountsAhead() { SetWorkerThreads(GetParam()); }
    // The thread count is set outside the fixture and would otherwise carry over from the
    // parameter into later tests.
    ~StartupCountsAhead() override { SetWorkerThreads(0); }
};

// Runs the start-up twice on one folder, first plainly and then with the listings begun ahead, and
// demands identical lines. The tree has nested files, a missing subfolder and skipped links, so a
// listing that finished out of turn would show as a changed order.
TEST_P(StartupCountsAhead, GiveTheLinesOfTheDialogsOwnWalkInTheSameOrder) {
    TempDir dir;
    dir.MakeDir("Icons");
    dir.MakeDir("Textures");
    dir.MakeDir("Plugins");  // no Meshes
    dir.WriteFile("Icons/a.tga", "");
    dir.WriteFile("Icons/sub/deeper/b.tga", "");
    dir.WriteFile("Textures/a.dds", "");
    dir.WriteFile("Textures/old/b.dds", "");
    dir.WriteFile("Textures/.hidden.dds", "");
    dir.WriteFile("Textures/zz.dds", "");
    dir.WriteFile("Plugins/a.esp", "");
    dir.WriteFile("Plugins/old/b.esp", "");
    std::vector<std::string> counts{"Found 2 icon file(s)"};
    std::error_code noLinks;
    // Links are optional here: where they cannot be made, the test still runs and the expected
    // warnings are left out instead of the whole test being skipped.
    std::filesystem::create_symlink("..", dir.path() / "Textures/up", noLinks);
    if (!noLinks) std::filesystem::create_symlink("..", dir.path() / "Textures/old/up", noLinks);
    if (!noLinks) std::filesystem::create_symlink("gone.esp", dir.path() / "Plugins/old.esp", noLinks);
    if (!noLinks) {
        // A subfolder's warnings come between the entries of its folder, where the walk meets them.
        counts.push_back("WARNING! Skipped Textures\\old\\up - it is a link to a folder");
        counts.push_back("WARNING! Skipped Textures\\up - it is a link to a folder");
    }
    // The three textures are a.dds, old/b.dds and zz.dds. The missing Meshes folder yields an
    // error line in place of its count, and the lines for Plugins still follow.
    counts.insert(counts.end(), {"Found 3 texture file(s)", "ERROR: Cannot find subfolder Meshes"});
    if (!noLinks) counts.push_back("WARNING! Skipped Plugins\\old.esp - it is not a regular file");
    counts.push_back("Found 1 ESP/ESM file(s)");

    RecordingUi walked;
    {
        UiScope scope(walked);
        InitDialog(walked);
    }
    RecordingUi listedAhead;
    {
        UiScope scope(listedAhead);
        // Must come before InitDialog, which takes the listings begun here. Called afterwards, it
        // would leave InitDialog to walk the folders itself and the comparison would prove
        // nothing.
        BeginStartupCounts();
        InitDialog(listedAhead);
    }
    EXPECT_EQ(walked.lines, StartupLines(dir.path().string(), counts));
    EXPECT_EQ(listedAhead.lines, walked.lines);
    // The listings are taken once: the next start-up walks the folders again.
    dir.WriteFile("Plugins/c.esp", "");
    RecordingUi again;
    UiScope scope(again);
    InitDialog(again);
    // The last count is third from the end, ahead of the blank line and the documentation line.
    // Plugins now counts a.esp and c.esp; a listing kept from the earlier start-up would still say
    // 1.
    EXPECT_EQ(again.lines[again.lines.size() - 3], "Found 2 ESP/ESM file(s)");
}

// One thread covers listings that cannot overlap, while eight is more than the four start-up
// folders.
INSTANTIATE_TEST_SUITE_P(Threads, StartupCountsAhead, testing::Values(1u, 2u, 8u));

TEST(FolderLock, ACommandRefusesWhileAnotherHoldsTheFolderAndTheDialogStaysIdle) {
    TempDir dir;
    dir.MakeModFolders();
    dir.WriteFile("Textures/a.dds", "");
    TablesLifetime tables;
    RecordingUi ui;
    UiScope scope(ui);
    AddLogLine("earlier line");
    // The lock is held by this same process, so the refusal does not depend on a second program
    // running.
    platform::FolderLock other;
    ASSERT_EQ(other.Acquire(), platform::FolderLock::State::Held);
    // A Yes is waiting in case the command gets as far as its confirmation. If the lock failed to
    // stop it, the deletion would go through and the checks below would notice.
    ui.QueueBoxAnswer(IDYES);
    EXPECT_EQ(RunWorkerSteps(IDC_DELETE), WorkerResult::Refused);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Another Zorvalith command is running in this folder");
    EXPECT_EQ(ui.boxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(ui.lines, std::vector<std::string>{"earlier line"});  // nothing cleared, nothing run
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Textures/a.dds"));
    EXPECT_FALSE(IsBusy());
}

// A command that changes nothing: a preview or the check.
struct Preview {
    // Becomes the suffix of the test's name, so it has to be unique and made of letters, digits or
    // underscores, as GoogleTest requires.
    const char* name;
    std::uint16_t id;
    // Tells whether the command needs --dry-run to leave the folder alone; the preview and check
    // commands are run without it.
    bool dryRun;
};

const Preview PREVIEWS[] = {
    {"RenameDryRun", IDC_RENAME, true}, {"PreviewRename", IDC_PREVIEW_RENAME, false},
    {"UndoDryRun", IDC_UNDO, true},     {"DeleteDryRun", IDC_DELETE, true},
    {"Check", IDC_CHECK, false},
};

class PreviewTest : public ::testing::TestWithParam<Preview> {
protected:
    // The members declared below are already built when this body runs, so the files land in the
    // temporary folder and the Ui is in place.
    PreviewTest() {
        dir.MakeModFolders();
        dir.WriteFile("Textures/a.dds", "unused");
        dir.WriteFile("mod.cfg", "[Textures]\na.dds b.dds\n");
    }
    WorkerResult RunPreview() {
        // Only the two rename commands ask for a configuration file. Without a queued answer they
        // would count as cancelled and the preview would never run.
        if (GetParam().id == IDC_RENAME || GetParam().id == IDC_PREVIEW_RENAME) ui.QueueFile("mod.cfg");
        CommandOptions options;
        if (GetParam().dryRun) options.given.emplace_back("--dry-run", "");
        return RunWorkerSteps(GetParam().id, options);
    }
    // The order of these members matters: scope needs a finished ui, and since destruction runs
    // backwards, the scope ends before ui goes and the folder goes last.
    TempDir dir;
    TablesLifetime tables;
    RecordingUi ui;
    UiScope scope{ui};
};

TEST_P(PreviewTest, MakesNoStateFolderLockOrLog) {
    const auto before = dir.Snapshot();
    const WorkerResult result = RunPreview();
    // A command turned away for a missing subfolder would also leave the folder unchanged, so that
    // result must not pass for a successful preview.
    EXPECT_NE(result, WorkerResult::MissingSubfolder);
    EXPECT_EQ(dir.Snapshot(), before);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / ".zorvalith"));
    // Undo alone may show a box, as this folder holds no rename to take back. The message reads
    // boxes[0] only when the check fails, and then the list is known not to be empty.
    EXPECT_TRUE(ui.boxes.empty() || GetParam().id == IDC_UNDO) << ui.boxes[0].text;
}

// A preview leaves no lock of its own behind, yet it has to notice one held by a command that may
// be changing the files it reads.
TEST_P(PreviewTest, StillRefusesWhileAnotherCommandHoldsTheLock) {
    platform::FolderLock other;
    ASSERT_EQ(other.Acquire(), platform::FolderLock::State::Held);
    EXPECT_EQ(RunPreview(), WorkerResult::Refused);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Another Zorvalith command is running in this folder");
}

INSTANTIATE_TEST_SUITE_P(Commands, PreviewTest, ::testing::ValuesIn(PREVIEWS),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(StartupLines, ReportAMissingFolderAndGoOn) {
    TempDir dir;
    dir.MakeDir("Icons");
    dir.MakeDir("Textures");
    dir.MakeDir("Plugins");
    RecordingUi ui;
    UiScope scope(ui);
    InitDialog(ui);
    EXPECT_EQ(ui.lines,
              StartupLines(dir.path().string(), {"Found 0 icon file(s)", "Found 0 texture file(s)",
                                                 "ERROR: Cannot find subfolder Meshes", "Found 0 ESP/ESM file(s)"}));
    // Any command then shows the subfolder box and runs nothing.
    EXPECT_EQ(RunWorkerSteps(IDC_TEMPLATE), WorkerResult::MissingSubfolder);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Cannot find all mandatory subfolders in the working directory");
    EXPECT_EQ(ui.boxes[0].title, "Zorvalith Error");
    EXPECT_EQ(ui.boxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(ui.clears, 0);
    // The subfolder check comes before the question for a file, so the user is not asked for a
    // name that could not be used.
    EXPECT_TRUE(ui.dialogs.empty());
    // Still the ten start-up lines: the Meshes error replaces a count, and the refused command
    // neither adds nor clears anything.
    EXPECT_EQ(ui.lines.size(), 10u);
}

TEST(UsingLine, ShowsADirectoryBelow190Characters) {
    const std::string d189(189, 'd');
    EXPECT_EQ(UsingLine(d189), "Using " + d189);
    EXPECT_EQ(UsingLine(std::string(188, 'd')), "Using " + std::string(188, 'd'));
    // 189 characters is the longest directory shown. From 190 on the name is dropped altogether,
    // not cut short.
    EXPECT_EQ(UsingLine(std::string(190, 'd')), "Using ");
}

// A Ui whose file dialog stays open until the test lets it go.
class BlockingUi : public RecordingUi {
public:
    // Signals that the command has reached its question, then holds it there until the test
    // releases it. The request is recorded before the signal, and the empty answer cancels the
    // command. A promise can be fulfilled only once, so one object serves a single question.
    std::optional<std::string> AskFile(const FileDialogRequest& request) override {
        dialogs.push_back(request);
        entered.set_value();
        release.get_future().wait();
        return std::nullopt;
    }
    std::promise<void> entered;
    std::promise<void> release;
};

TEST(PressButton, RunsOneOperationAtATimeAndIgnoresPressesWhileBusy) {
    TempDir dir;
    dir.MakeModFolders();
    BlockingUi ui;
    UiScope scope(ui);
    ASSERT_TRUE(PressButton(IDC_REPORT));
    // Waiting for the dialog makes the busy checks certain; without it they would race with the
    // start of the worker.
    ui.entered.get_future().wait();
    EXPECT_TRUE(IsBusy());
    EXPECT_FALSE(CanClose());
    EXPECT_FALSE(PressButton(IDC_RENAME));  // ignored, not queued
    EXPECT_FALSE(PressButton(IDC_REPORT));
    // Has to precede WaitUntilIdle, which would otherwise wait for a command that is itself
    // waiting for this promise.
    ui.release.set_value();
    WaitUntilIdle();
    EXPECT_TRUE(CanClose());
    // Read only after the worker is idle. A single dialog also shows that the second press of the
    // report button was not saved up and run later.
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_TRUE(ui.dialogs[0].save);
    // All five buttons off in order, then on again in order.
    std::vector<std::pair<std::uint16_t, bool>> expected;
    // Relies on the five button ids being consecutive, from IDC_TEMPLATE to IDC_BSA. The result is
    // ten calls: five with false, then five with true.
    for (bool on : {false, true})
        for (std::uint16_t id = IDC_TEMPLATE; id <= IDC_BSA; ++id) expected.emplace_back(id, on);
    EXPECT_EQ(ui.buttonCalls, expected);
    // The dialog is idle again here, so the refusal comes from the id and not from a running
    // command.
    EXPECT_FALSE(PressButton(1005));  // not a command
}

TEST(RunCommand, AsksWithEachCommandsFileTypesAndFlags) {
    TempDir dir;
    dir.MakeModFolders();
    RecordingUi ui;
    UiScope scope(ui);
    ui.lines = {"start-up"};
    // No file is queued, so every question is cancelled. The order of the ids fixes the indexes
    // into ui.dialogs below: 0 template, 1 rename, 2 report, 3 BSA.
    for (std::uint16_t id : {IDC_TEMPLATE, IDC_RENAME, IDC_REPORT, IDC_BSA})
        EXPECT_EQ(RunWorkerSteps(id), WorkerResult::Cancelled);
    EXPECT_EQ(ui.lines, std::vector<std::string>{"start-up"});  // a cancelled question keeps the list
    EXPECT_EQ(ui.clears, 0);
    ASSERT_EQ(ui.dialogs.size(), 4u);
    const auto filters = [](const FileDialogRequest& r) {
        std::vector<std::string> out;
        for (const FileFilter& f : r.filters) out.push_back(f.description + "|" + f.pattern);
        return out;
    };
    const std::vector<std::string> cfg{"Configuration Files (*.cfg)|*.cfg", "All Files (*.*)|*.*"};
    EXPECT_EQ(filters(ui.dialogs[0]), cfg);
    EXPECT_EQ(filters(ui.dialogs[1]), cfg);
    EXPECT_EQ(filters(ui.dialogs[2]), (std::vector<std::string>{"Text Files (*.txt)|*.txt", "All Files (*.*)|*.*"}));
    EXPECT_EQ(filters(ui.dialogs[3]), (std::vector<std::string>{"BSA Files (*.bsa)|*.bsa", "All Files (*.*)|*.*"}));
    EXPECT_TRUE(ui.dialogs[0].save);
    EXPECT_EQ(ui.dialogs[0].flags, OFN_OVERWRITEPROMPT);
    EXPECT_FALSE(ui.dialogs[1].save);
    EXPECT_EQ(ui.dialogs[1].flags, 0x1804u);
    EXPECT_EQ(ui.dialogs[3].flags, OFN_OVERWRITEPROMPT);
}

TEST(RunCommand, UsesANameWithoutExtensionAsTyped) {
    TempDir dir;
    dir.MakeModFolders();
    RecordingUi ui;
    UiScope scope(ui);
    TablesLifetime tables;
    ui.QueueFile("usage");
    EXPECT_EQ(RunWorkerSteps(IDC_REPORT), WorkerResult::Completed);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "usage"));
    // The report's filter is *.txt, but the extension is not added to the typed name, so the file
    // written is the one the user named.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "usage.txt"));
}

TEST(RunCommand, DeletionAsksWithNoAsTheDefault) {
    TempDir dir;
    dir.MakeModFolders();
    dir.WriteFile("Textures/unused.dds", "x");
    RecordingUi ui;
    UiScope scope(ui);
    TablesLifetime tables;
    // No answer is queued. The message counts the single file and its one byte, and the file must
    // still be there after the refusal.
    EXPECT_EQ(RunWorkerSteps(IDC_DELETE), WorkerResult::Cancelled);  // the fake answers No
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Delete 1 unused files (1 bytes)? They can be restored with Undo.");
    EXPECT_EQ(ui.boxes[0].title, "Zorvalith");
    EXPECT_EQ(ui.boxes[0].type, 0x124u);
    EXPECT_TRUE(platform::Exists("Textures\\unused.dds"));
}

TEST(RunCommand, ArchiveCommandsWorkOutsideAModFolderWithTheOpenDialogForArchives) {
    TempDir dir;  // no subfolder at all
    // The explicit length is needed because the bytes include zeros: built from the literal alone,
    // the string would end at the first zero, which here is the very first byte.
    dir.WriteFile("empty.bsa", std::string("\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12));
    RecordingUi ui;
    UiScope scope(ui);
    ui.QueueFile("empty.bsa");
    EXPECT_EQ(RunWorkerSteps(IDC_VERIFY), WorkerResult::Completed);
    EXPECT_EQ(ui.lines, (std::vector<std::string>{"0 files checked, 0 problems found"}));
    EXPECT_TRUE(ui.boxes.empty());
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_FALSE(ui.dialogs[0].save);
    EXPECT_EQ(ui.dialogs[0].filters[0].description, "BSA Archives (*.bsa)");
    EXPECT_EQ(ui.dialogs[0].filters[0].pattern, "*.bsa");
    EXPECT_EQ(ui.dialogs[0].flags, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    EXPECT_STREQ(FindCommand(IDC_VERIFY)->menuText, "Verify BSA archive...");
    ui.QueueFile("empty.bsa");
    EXPECT_EQ(RunWorkerSteps(IDC_LIST), WorkerResult::Completed);
    // The first line is the listing's heading, so the line left by the verification was cleared
    // before the new output.
    EXPECT_EQ(ui.lines.front(), "Archive content:");
    EXPECT_EQ(RunWorkerSteps(IDC_TEMPLATE), WorkerResult::MissingSubfolder);  // the mod commands still check
}

TEST(CommandOptions, TheLastValueOfAnOptionCountsAndFlagsAreSeenByName) {
    CommandOptions options;
    // --to is given twice with another option in between, so the later value b must win wherever
    // it stands. An absent option yields no value, which differs from the empty value of a flag.
    options.given = {{"--to", "a"}, {"--overwrite", ""}, {"--to", "b"}};
    EXPECT_EQ(options.Value("--to"), "b");
    EXPECT_TRUE(options.Has("--overwrite"));
    EXPECT_FALSE(options.Has("--against"));
    EXPECT_EQ(options.Value("--against"), std::nullopt);
}

}  // namespace
}  // namespace zv
