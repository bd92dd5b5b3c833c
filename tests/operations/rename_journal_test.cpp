// The rename's preview, journal and undo on a generated mod: the preview lists exactly what the
// run then does; undo gives every file back byte for byte and refuses files changed since; a
// journal cut anywhere is read up to its last whole record; an interrupted rename stops every
// other command until it is undone.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/main_dialog.h"
#include "generated_mod.h"
#include "log/message_log.h"
#include "work/scheduler.h"
#include "operations/operations.h"
#include "operations/rename_journal.h"
#include "platform/fs.h"
#include "support/cli_runner.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;

using RenameJournalTest = ModFixture;

// A system path as the tree names it.
std::string Slashed(std::string path) {
    // Works on its own copy. The preview shows backslashes while the tree uses slashes, so without
    // this the two could not be compared as keys; a path that already has slashes comes back
    // unchanged.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// What the preview listed, by line kind.
struct PreviewLines {
    std::map<std::string, std::string> moves;  // from -> to, "/" separated
    // The folders that the run will have to make, taken from the FOLDER lines.
    std::set<std::string> folders;
    std::set<std::string> rewritten;  // meshes and plugins, at their old paths
    // Counts lines, not meshes: a mesh with two changed names adds two here but only one path to
    // the set above. The plugin count works the same way.
    std::size_t meshNames = 0;
    std::size_t pluginNames = 0;
    std::string counts;
};

// Sorts the lines by their first word. Lines of other kinds, such as "Scanning files..." or the
// EMPTY lines, are passed over, so a kind that nobody looks for here cannot make a test fail.
PreviewLines ParsePreview(const std::vector<std::string>& lines) {
    PreviewLines preview;
    for (const std::string& line : lines) {
        const std::size_t arrow = line.find(" -> ");
        if (line.starts_with("MOVE ")) {
            // The old path starts after the five characters of "MOVE " and ends at the arrow,
            // which is four characters long with its spaces. For "MOVE Textures\t\a0.dds -> ..."
            // the arrow is at 22, so 17 characters are the old path and the new one starts at 26.
            preview.moves.emplace(Slashed(line.substr(5, arrow - 5)), Slashed(line.substr(arrow + 4)));
        } else if (line.starts_with("FOLDER ")) {
            preview.folders.insert(Slashed(line.substr(7)));
        } else if (line.starts_with("MESH ") || line.starts_with("PLUGIN ")) {
            // The path lies between the first space and the ": " behind it, which serves both
            // words although they differ in length. Several lines for one file fall together in
            // the set, while the counter below takes each of them.
            const std::size_t start = line.find(' ') + 1;
            preview.rewritten.insert(Slashed(line.substr(start, line.find(": ") - start)));
            ++(line.starts_with("MESH ") ? preview.meshNames : preview.pluginNames);
        } else if (line.starts_with("Plan: ")) {
            preview.counts = line;
        }
    }
    return preview;
}

// The search goes on one character after each hit. The two markers counted in this file cannot
// overlap themselves, so the result is the number of times they were logged.
std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(RenameJournalTest, PreviewListsExactlyWhatTheRunThenDoes) {
    WriteGeneratedMod(*this);
    const auto before = ModTree(dir);

    ASSERT_EQ(PreviewRename(GENERATED_CONFIG), OperationStatus::Completed);
    EXPECT_EQ(ModTree(dir), before);
    // A preview leaves neither a log nor the state folder that would hold the journal and the
    // backups.
    EXPECT_FALSE(fs::exists(dir.path() / "zorvalith.log"));
    EXPECT_FALSE(fs::exists(dir.path() / ".zorvalith"));
    const PreviewLines preview = ParsePreview(ui.lines);
    ui.lines.clear();

    ASSERT_EQ(RenameFiles(GENERATED_CONFIG), OperationStatus::Completed);
    const auto after = ModTree(dir);

    // Every file is where the preview said, and changed only when the preview said so.
    std::map<std::string, std::string> expectedFiles;
    std::set<std::string> changed;
    // Works out from the old tree and the listed moves where each file has to be now, then
    // compares the bytes. Changed files are noted under their old path because the preview names
    // them so. The map's values stay empty; only its keys are used.
    for (const auto& [path, bytes] : before) {
        if (bytes == "<dir>") continue;
        const auto move = preview.moves.find(path);
        const std::string now = move == preview.moves.end() ? path : move->second;
        ASSERT_TRUE(after.contains(now)) << now;
        if (after.at(now) != bytes) changed.insert(path);
        expectedFiles.emplace(now, "");
    }
    // The check in the other direction: a file in the new tree that no old file accounts for was
    // never announced. A folder counts as new when the old tree did not have it.
    std::set<std::string> newFolders;
    for (const auto& [path, bytes] : after) {
        if (bytes != "<dir>") EXPECT_TRUE(expectedFiles.contains(path)) << path << " was not in the preview";
        else if (!before.contains(path)) newFolders.insert(path);
    }
    // Equality of the sets catches both kinds of error, a change that was not announced and an
    // announced one that did not happen.
    EXPECT_EQ(changed, preview.rewritten);
    EXPECT_EQ(newFolders, preview.folders);
    // Fixed numbers, so that a preview that came out empty could not pass by agreeing with a run
    // that did nothing.
    EXPECT_EQ(preview.moves.size(), 7u);
    EXPECT_EQ(preview.counts, "Plan: 7 moves, 6 new folders, 2 meshes and 1 plugins to rewrite");
    // Each name the preview lists is one rewrite in the log.
    const std::string log = Log();
    EXPECT_EQ(CountOf(log, "UPDATED  "), preview.pluginNames);
    // The log uses RENAMED both for a moved file and for a name changed inside a mesh. Taking off
    // the seven moves leaves the mesh names.
    EXPECT_EQ(CountOf(log, "RENAMED  ") - preview.moves.size(), preview.meshNames);
}

TEST_F(RenameJournalTest, PreviewOfARefusedPlanSaysWhatTheRunWouldAndExitsAsIt) {
    WriteGeneratedMod(*this);
    // Occupies the place that the configuration gives to a0.dds, so the plan is refused.
    dir.WriteFile("Textures/new/a0.dds", "in the way");
    const auto before = ModTree(dir);

    EXPECT_EQ(PreviewRename(GENERATED_CONFIG), OperationStatus::Refused);

    EXPECT_EQ(ModTree(dir), before);
    EXPECT_FALSE(fs::exists(dir.path() / "zorvalith.log"));
    // The box holds the bare message. The hint to look into the log, which a refused run adds, is
    // absent because a preview writes no log.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Cannot rename Textures\\t\\a0.dds into Textures\\new\\a0.dds");
    EXPECT_EQ(ui.lines.front(), "Scanning files...");
}

TEST_F(RenameJournalTest, UndoGivesEveryFileBackByteForByteAndRemovesTheNewFolders) {
    WriteGeneratedMod(*this);
    const auto before = ModTree(dir);
    ASSERT_EQ(RenameFiles(GENERATED_CONFIG), OperationStatus::Completed);
    // Makes sure that the rename did change the tree; otherwise an undo that does nothing would
    // pass the comparison below.
    ASSERT_NE(ModTree(dir), before);
    EXPECT_FALSE(HasInterruptedRename());

    ASSERT_EQ(UndoLastRename(), OperationStatus::Completed);

    EXPECT_EQ(ModTree(dir), before);
    // With the journal and the backup both gone, there is no state left from which a second undo
    // could start.
    EXPECT_FALSE(fs::exists(dir.path() / ".zorvalith/rename.journal"));
    EXPECT_FALSE(fs::exists(dir.path() / ".zorvalith/backup"));
    EXPECT_EQ(ui.lines.back(), "Undo completed. Check zorvalith.log for results.");
    const std::string log = Log();
    EXPECT_NE(log.find(Crlf("RESTORED Plugins\\p1.esp\n")), std::string::npos) << log;
    // The undo logs its moves from the new place to the old one and with the resource folder in
    // front, where the rename's own lines leave that folder out.
    EXPECT_NE(log.find(Crlf(Format("RENAMED  %-32s -> %s\n", "Textures\\new\\a0.dds", "Textures\\t\\a0.dds"))),
              std::string::npos)
        << log;
    // One level of undo: nothing is left to take back.
    ui.lines.clear();
    EXPECT_EQ(UndoLastRename(), OperationStatus::Refused);
    EXPECT_EQ(ui.lines, std::vector<std::string>{"There is no rename to undo."});
}

// Counts the listings of each native folder while it lives.
class ListingCounter : public platform::ListingObserver {
public:
    // Registers the object itself as the one observer of all listings, and the destructor clears
    // the place again. Two counters must therefore not be alive at once, and copying is ruled out
    // because the registered address would not follow a copy.
    ListingCounter() { platform::SetListingObserver(this); }
    ~ListingCounter() override { platform::SetListingObserver(nullptr); }
    ListingCounter(const ListingCounter&) = delete;
    ListingCounter& operator=(const ListingCounter&) = delete;
    // Listings can come from several worker threads at once, so the map is changed under the lock.
    // A folder seen for the first time starts at zero.
    void Listed(const std::string& folder) override {
        const std::lock_guard lock(mutex_);
        ++counts[folder];
    }
    // Read without the lock, which is sound only once the command that does the listing has
    // returned.
    std::map<std::string, int> counts;

private:
    std::mutex mutex_;
};

TEST_F(RenameJournalTest, UndoListsEachFolderOnceOnOneThreadAndOnMany) {
    WriteGeneratedMod(*this);
    const auto before = ModTree(dir);
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        SetWorkerThreads(threads);
        ASSERT_EQ(RenameFiles(GENERATED_CONFIG), OperationStatus::Completed);
        // Created after the rename so that only the undo's listings count, and inside the loop so
        // that it is gone before the next round's rename.
        const ListingCounter counter;
        ASSERT_EQ(UndoLastRename(), OperationStatus::Completed);
        EXPECT_EQ(ModTree(dir), before);
        // Without this the loop below would also pass when no listing had been reported at all.
        EXPECT_FALSE(counter.counts.empty());
        for (const auto& [folder, count] : counter.counts) EXPECT_EQ(count, 1) << folder;
    }
    // Sets the worker count back to 0, since it would otherwise stay at four for the tests that
    // follow.
    SetWorkerThreads(0);
}

TEST_F(RenameJournalTest, ANewRenameReplacesTheJournalOfTheLastOne) {
    WriteGeneratedMod(*this);
    ASSERT_EQ(RenameFiles(GENERATED_CONFIG), OperationStatus::Completed);
    dir.WriteFile("second.cfg", "[Textures]\nkeep.dds kept.dds\n");
    // Taken after the second configuration is written, so that the new file itself cannot show up
    // as a difference. The undo has to return to this state, the result of the first rename, and
    // not to the mod before both.
    const auto renamed = ModTree(dir);
    ASSERT_EQ(RenameFiles("second.cfg"), OperationStatus::Completed);

    ASSERT_EQ(UndoLastRename(), OperationStatus::Completed);

    EXPECT_EQ(ModTree(dir), renamed);
    EXPECT_EQ(fs::exists(dir.path() / ".zorvalith/backup"), false);
}

// What a rename leaves behind: the tree, the log and the journal without its process id.
struct RenameResult {
    std::map<std::string, std::string> tree;
    std::string log;
    std::string journal;
    bool operator==(const RenameResult&) const = default;
};

TEST_F(RenameJournalTest, ARenameOnSeveralThreadsDoesExactlyWhatItDoesOnOne) {
    std::vector<RenameResult> results;
    for (const unsigned threads : {1u, 4u}) {
        // Each round starts from an emptied folder with the same generated mod. The log and the
        // journal of the round before go too, so the two results do not build on each other.
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
        dir.MakeModFolders();
        WriteGeneratedMod(*this);
        SetWorkerThreads(threads);
        const OperationStatus status = RenameFiles(GENERATED_CONFIG);
        // Set back before the status is asserted, because a failed assertion leaves the test at
        // once and the later tests would keep this round's setting.
        SetWorkerThreads(0);
        ASSERT_EQ(status, OperationStatus::Completed);
        const std::string journal = dir.ReadFile(".zorvalith/rename.journal");
        // Drops the first line, which holds the process id. The rest has to agree to the byte, so
        // the order of the journal's records must not depend on the number of threads.
        results.push_back({ModTree(dir), Log(), journal.substr(journal.find('\n'))});
    }
    EXPECT_EQ(results[0], results[1]);
}

// A change after the rename that undo cannot explain, and the file its refusal names.
struct Tampering {
    const char* name;
    std::function<void(const TempDir&)> change;
    // The full text of the refusal, compared whole in the box and at the end of the log.
    const char* message;
};

void PrintTo(const Tampering& t, std::ostream* out) { *out << t.name; }

// The rows cover files that were only moved as well as rewritten ones, so an edit has to be
// noticed even where the rename never touched the content. A file that is at neither place is
// named by its old path. With a file at both places, the undo would have to overwrite one of them,
// so it names both and stops.
const Tampering TAMPERINGS[] = {
    {"EditedMovedTexture", [](const TempDir& d) { d.WriteFile("Textures/new/a0.dds", "painted over"); },
     "Cannot take the rename back: Textures\\new\\a0.dds has been changed since"},
    {"EditedRewrittenPlugin", [](const TempDir& d) { d.WriteFile("Plugins/p1.esp", d.ReadFile("Plugins/p1.esp") + "x"); },
     "Cannot take the rename back: Plugins\\p1.esp has been changed since"},
    {"EditedMovedMesh",
     [](const TempDir& d) { d.WriteFile("Meshes/moved/mesh0.nif", d.ReadFile("Meshes/moved/mesh0.nif") + "x"); },
     "Cannot take the rename back: Meshes\\moved\\mesh0.nif has been changed since"},
    {"MovedFileGone", [](const TempDir& d) { fs::remove(d.path() / "Icons/ni/icon0.tga"); },
     "Cannot take the rename back: Icons\\i\\icon0.tga is missing"},
    {"FileAtBothPlaces", [](const TempDir& d) { d.WriteFile("Textures/t/a0.dds", "again"); },
     "Cannot take the rename back: both Textures\\t\\a0.dds and Textures\\new\\a0.dds exist"},
};

class UndoRefusalTest : public ModFixture, public ::testing::WithParamInterface<Tampering> {};

TEST_P(UndoRefusalTest, NamesTheFileAndChangesNothing) {
    WriteGeneratedMod(*this);
    ASSERT_EQ(RenameFiles(GENERATED_CONFIG), OperationStatus::Completed);
    GetParam().change(dir);
    // Taken after the tampering: a refused undo has to leave the mod exactly as the user's change
    // left it, not as the rename did.
    const auto tampered = dir.Snapshot();
    ui.boxes.clear();

    EXPECT_EQ(UndoLastRename(), OperationStatus::Refused);

    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, std::string(GetParam().message) + "\n\nDo not forget to check log file zorvalith.log");
    const std::string log = Log();
    EXPECT_TRUE(log.ends_with(Crlf("\nERROR: " + std::string(GetParam().message) +
                                   "\n\nOperation has been aborted.\nNothing has been changed.\n")))
        << log;
    // The journal too stays as it was: the undo can be run once the file is put right.
    auto now = dir.Snapshot();
    // This snapshot takes in the state folder and the log alike. The log has grown by the refusal,
    // so it is left out on both sides; the journal and the backup stay in the comparison.
    std::erase_if(now, [](const auto& f) { return f.first == "zorvalith.log"; });
    auto expected = tampered;
    std::erase_if(expected, [](const auto& f) { return f.first == "zorvalith.log"; });
    EXPECT_EQ(now, expected);
    // The check of all files has to come before the undo marks its own beginning. Otherwise a
    // refused undo would look like unfinished work and block the other commands.
    EXPECT_FALSE(HasInterruptedRename());
}

INSTANTIATE_TEST_SUITE_P(Changes, UndoRefusalTest, ::testing::ValuesIn(TAMPERINGS),
                         [](const auto& test) { return std::string(test.param.name); });

// What a journal read back says, in a form that compares whole.
std::vector<std::size_t> Summary(const RenameJournal& j) {
    std::size_t ready = 0;
    std::size_t begun = 0;
    for (const JournalRewrite& r : j.rewrites) {
        ready += r.after.has_value();
        begun += r.begun;
    }
    return {j.planned, j.finished, j.undoBegun, j.folders.size(), j.moves.size(), j.rewrites.size(), ready, begun};
}

// Overwrites the journal on disk with the given text and leaves it there, so callers keep the
// original in memory. A journal that cannot be read gives an empty list, which differs from any
// summary since those have eight numbers.
std::vector<std::size_t> SummaryOf(const TempDir& dir, const std::string& journal) {
    dir.WriteFile(".zorvalith/rename.journal", journal);
    const auto read = ReadRenameJournal();
    return read ? Summary(*read) : std::vector<std::size_t>{};
}

TEST_F(RenameJournalTest, UndoTakesBackAJournalWithTheNewHashesAmongTheSteps) {
    // As an earlier version wrote it: each READY record inside its rewrite step.
    WriteGeneratedMod(*this);
    const auto before = ModTree(dir);
    ASSERT_EQ(RenameFiles(GENERATED_CONFIG), OperationStatus::Completed);
    std::vector<std::string> lines;
    std::map<std::string, std::string> ready;  // by rewrite index
    const std::string journal = dir.ReadFile(".zorvalith/rename.journal");
    // Walks the journal line by line and keeps each line's newline, so the pieces can be joined
    // again without change. The loop ends after the last newline.
    for (std::size_t start = 0, end; (end = journal.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = journal.substr(start, end - start + 1);
        // The index stands between the first tab and the second. In "READY\t2\t..." it starts at
        // 6, the next tab is at 7, and one character is taken.
        if (line.starts_with("READY\t"))
            ready.emplace(line.substr(6, line.find('\t', 6) - 6), line);
        else
            lines.push_back(line);
    }
    ASSERT_EQ(ready.size(), 3u);
    std::string reordered;
    for (const std::string& line : lines) {
        reordered += line;
        // Puts each READY record directly behind the line that begins its rewrite. The tab after
        // the index keeps index 1 from matching a line for index 10.
        for (const auto& [index, record] : ready)
            if (line.starts_with("BEGIN\tREWRITE\t" + index + "\t")) reordered += record;
    }
    // A READY record that found no place would make the text shorter. The records themselves are
    // unchanged, so each still matches its own check although the order is new.
    ASSERT_EQ(reordered.size(), journal.size());
    dir.WriteFile(".zorvalith/rename.journal", reordered);
    const auto read = ReadRenameJournal();
    ASSERT_TRUE(read);
    EXPECT_EQ(Summary(*read), (std::vector<std::size_t>{1, 1, 0, 6, 7, 3, 3, 3}));

    ASSERT_EQ(UndoLastRename(), OperationStatus::Completed);

    EXPECT_EQ(ModTree(dir), before);
}

TEST_F(RenameJournalTest, AJournalCutAnywhereIsReadUpToItsLastWholeRecord) {
    WriteGeneratedMod(*this);
    ASSERT_EQ(RenameFiles(GENERATED_CONFIG), OperationStatus::Completed);
    const std::string journal = dir.ReadFile(".zorvalith/rename.journal");
    const auto whole = ReadRenameJournal();
    ASSERT_TRUE(whole);
    EXPECT_EQ(Summary(*whole), (std::vector<std::size_t>{1, 1, 0, 6, 7, 3, 3, 3}));

    // Tries every length from nothing to the whole file. A cut inside the fifth record must read
    // the same as the first four alone; a cut right behind a newline loses nothing. Before the
    // first newline there is no whole record, and both sides must read like an empty journal.
    for (std::size_t cut = 0; cut <= journal.size(); ++cut) {
        const std::string prefix = journal.substr(0, cut);
        const std::size_t lastLine = prefix.rfind('\n');
        const std::string records = lastLine == std::string::npos ? "" : prefix.substr(0, lastLine + 1);
        ASSERT_EQ(SummaryOf(dir, prefix), SummaryOf(dir, records)) << "cut at " << cut;
    }
    // Without its last record the rename is unfinished.
    const std::string unfinished = journal.substr(0, journal.rfind('\n', journal.size() - 2) + 1);
    EXPECT_EQ(SummaryOf(dir, unfinished), (std::vector<std::size_t>{1, 0, 0, 6, 7, 3, 3, 3}));
    // Asks about the journal that the line above has just written: it is planned but not finished,
    // which is what counts as interrupted.
    EXPECT_TRUE(HasInterruptedRename());
    // A whole record whose check does not match is damage: the reading ends there and says so.
    const std::size_t planned = journal.find("PLANNED");
    std::string damaged = journal;
    // Changes one letter and leaves the newline alone. The line is still whole, so this is not a
    // journal cut short: the record's text no longer agrees with its check.
    damaged[planned + 2] = 'X';
    EXPECT_EQ(SummaryOf(dir, damaged), SummaryOf(dir, journal.substr(0, planned)));
    const auto read = ReadRenameJournal();
    ASSERT_TRUE(read && read->damage);
    EXPECT_EQ(read->damage->line, 19u);
}

// A rename that stopped before its end: the journal without its last record.
void InterruptRename(const TempDir& dir) {
    // Needs a completed rename first. All files are already at their new places and only the
    // closing record is taken away, so the undo that follows has every step to take back.
    const std::string journal = dir.ReadFile(".zorvalith/rename.journal");
    dir.WriteFile(".zorvalith/rename.journal", journal.substr(0, journal.rfind('\n', journal.size() - 2) + 1));
}

TEST_F(RenameJournalTest, AnInterruptedRenameStopsEveryCommandButUndo) {
    WriteGeneratedMod(*this);
    const auto before = ModTree(dir);
    ASSERT_EQ(RenameFiles(GENERATED_CONFIG), OperationStatus::Completed);
    InterruptRename(dir);
    const auto interrupted = ModTree(dir);
    // A place outside the mod for the command line runs, so that nothing they leave there can show
    // up when the mod's tree is compared.
    const TempDir scratch(false);
    const auto cli = [&](const std::string& arguments) {
        return RunCli("-C \"" + dir.path().string() + "\" " + arguments, scratch.path());
    };

    // The list includes commands that only read, such as status and the dry run: while files may
    // be half moved, their answers would describe a state that is about to be undone.
    for (const char* command : {"status", "template t.cfg", "rename mod.cfg", "rename --dry-run mod.cfg",
                                "report r.txt", "delete --yes", "bsa a.bsa"}) {
        SCOPED_TRACE(command);
        const CliRun run = cli(command);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "zorvalith-cli: An interrupted rename was found. Run undo to take it back first.\n");
        // Commands that would write a file, such as template and report, must be refused before
        // they create it.
        EXPECT_EQ(ModTree(dir), interrupted);
    }
    // The undo and its preview are the exceptions. The three files to restore are the two meshes
    // and the one plugin that the rename rewrote, and the moves and folders match the rename's
    // plan of 7 and 6.
    const CliRun preview = cli("undo --dry-run");
    EXPECT_EQ(preview.exitCode, 0) << preview.err;
    EXPECT_TRUE(preview.out.ends_with("Plan: 3 files to restore, 7 to move back, 0 temporary files and 6 folders to "
                                      "remove\n"))
        << preview.out;
    EXPECT_EQ(ModTree(dir), interrupted);
    const CliRun undo = cli("undo");
    EXPECT_EQ(undo.exitCode, 0) << undo.err;
    EXPECT_EQ(undo.out, "Checking files...\nTaking the rename back...\nUndo completed. Check zorvalith.log for results.\n");
    EXPECT_EQ(ModTree(dir), before);
    EXPECT_EQ(cli("status").exitCode, 0);
}

// The generated mod after its rename, for a question answered Yes or No (the parameter).
class RenamedModTest : public ModFixture, public ::testing::WithParamInterface<int> {
protected:
    // The tree is recorded between making the mod and renaming it. When the rename fails here,
    // GoogleTest does not run the test body, so the tests can rely on a finished rename.
    void SetUp() override {
        WriteGeneratedMod(*this);
        before = ModTree(dir);
        ASSERT_EQ(RenameFiles(GENERATED_CONFIG), OperationStatus::Completed);
    }

    std::map<std::string, std::string> before;  // the mod before the rename
};

// The dialog's start-up question.
using StartUpQuestionTest = RenamedModTest;

TEST_P(StartUpQuestionTest, OffersToTakeAnInterruptedRenameBack) {
    InterruptRename(dir);
    const auto interrupted = ModTree(dir);
    ui.lines.clear();
    // Queued before the dialog starts, because the question is asked during its start-up.
    ui.QueueBoxAnswer(GetParam());

    InitDialog(ui);
    // Answering Yes starts the undo as background work, so the tree and the list can be read only
    // after it has ended.
    WaitUntilIdle();

    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes[0].text, "An interrupted rename was found. Take it back now?");
    EXPECT_EQ(ui.boxes[0].type, MB_YESNO | MB_ICONQUESTION);  // Yes is the default button
    if (GetParam() == IDYES) {
        EXPECT_EQ(ModTree(dir), before);
        EXPECT_EQ(ui.lines.back(), "Undo completed. Check zorvalith.log for results.");
    } else {
        EXPECT_EQ(ModTree(dir), interrupted);
        EXPECT_TRUE(HasInterruptedRename());
        EXPECT_EQ(ui.lines.back(), "A rename was interrupted; use Tools > Undo last change to take it back.");
    }
}

// The refusal names the undo where the front end offers it: the menu item in the dialog, the
// command on the command line.
TEST_F(RenameJournalTest, TheRefusalNamesTheUndoOfTheFrontEnd) {
    WriteGeneratedMod(*this);
    ASSERT_EQ(RenameFiles(GENERATED_CONFIG), OperationStatus::Completed);
    InterruptRename(dir);
    for (const bool menuBar : {false, true}) {
        ui.boxes.clear();
        ui.menuBar = menuBar;
        // The report stands for any blocked command. Both rounds run the same one, so the wording
        // can differ only through the menu bar setting.
        EXPECT_EQ(RunWorkerSteps(IDC_REPORT), WorkerResult::Refused);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, menuBar ? "An interrupted rename was found. Use Tools > Undo last change first."
                                            : "An interrupted rename was found. Run undo to take it back first.");
        EXPECT_TRUE(ui.dialogs.empty());  // refused before the file question
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, StartUpQuestionTest, ::testing::Values(IDYES, IDNO),
                         [](const auto& test) { return std::string(test.param == IDYES ? "Yes" : "No"); });

// "Undo last change" asks first, with the counts of what it will do; No changes nothing.
using UndoQuestionTest = RenamedModTest;

TEST_P(UndoQuestionTest, AsksWithTheCountsBeforeTakingTheRenameBack) {
    const auto renamed = ModTree(dir);
    ui.QueueBoxAnswer(GetParam());

    const WorkerResult result = RunWorkerSteps(IDC_UNDO);

    ASSERT_EQ(ui.boxes.size(), 1u);
    // The counts come from the journal's seven moves and three rewrites, two meshes and one plugin
    // taken together.
    EXPECT_EQ(ui.boxes[0].text, "Take back the last rename? 7 files move back and 3 meshes and plugins are restored.");
    // No is the default here, unlike in the start-up question: this rename finished properly, so a
    // stray press of Enter must not take it back.
    EXPECT_EQ(ui.boxes[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(result, GetParam() == IDYES ? WorkerResult::Completed : WorkerResult::Cancelled);
    EXPECT_EQ(ModTree(dir), GetParam() == IDYES ? before : renamed);
}

INSTANTIATE_TEST_SUITE_P(Answers, UndoQuestionTest, ::testing::Values(IDYES, IDNO),
                         [](const auto& test) { return std::string(test.param == IDYES ? "Yes" : "No"); });

// Where the answer is given already (the command line), the question's check of every file is
// the undo's own: each folder is listed once, not once for the question and again for the run.
TEST_F(UndoQuestionTest, AnAnswerGivenAlreadyChecksEveryFileOnce) {
    // Only AnswersYes differs from the recording interface; it tells the command that the consent
    // is already there. This test is no parameterised one, so it must not ask for the parameter
    // that its fixture offers.
    struct AnsweringUi : RecordingUi {
        bool AnswersYes() const override { return true; }
    } answering;
    answering.QueueBoxAnswer(IDYES);
    const UiScope scope(answering);
    // Starts after the fixture's rename, so only the listings of the undo command are counted. A
    // separate check for the question would bring the folders to two.
    const ListingCounter counter;
    EXPECT_EQ(RunWorkerSteps(IDC_UNDO), WorkerResult::Completed);
    EXPECT_EQ(ModTree(dir), before);
    EXPECT_FALSE(counter.counts.empty());
    for (const auto& [folder, count] : counter.counts) EXPECT_EQ(count, 1) << folder;
}

}  // namespace
}  // namespace zv::test
