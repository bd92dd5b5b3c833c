// Deleting into the trash: every deleted file is kept below the state folder's trash under its
// stored path, undo moves it back byte for byte, a preview changes nothing, the trash keeps the
// last three deletes, and a file whose stored path differs from another's only in case is never
// deleted.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/main_dialog.h"
#include "mod_fixture.h"
#include "operations/delete_unused.h"
#include "operations/operations.h"
#include "operations/rename_journal.h"
#include "operations/trash.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;

// Runs deletes, previews and undos in-process on a small temporary mod and compares the folder,
// the log, the journal and the user interface's lines and boxes with what they should be. Most
// tests take a snapshot, delete, and then either undo and compare with the snapshot or look into
// the numbered folder below the trash. The journal is what links the two halves: the delete writes
// it, the start-up question reads it, and undo works from it. The parameterised cases change a
// file between the delete and the undo to see when undo refuses.
class DeleteTrashTest : public ModFixture {
protected:
    // A mod with one used mesh and its texture, and an unused icon, mesh and texture.
    void WriteMod() const {
        // The lengths of these contents matter: "icon bytes" is 10 bytes and "glow" below is 4,
        // which the size checks write as 14 or as 10 and 4. Change a text and those sums must
        // follow.
        dir.WriteFile("Icons\\sub\\x.tga", "icon bytes");
        WriteMesh("Meshes\\chair.nif", {"wood.dds"});
        // No record names lamp.nif, and glow.dds is named by this mesh alone, so the texture
        // becomes unused once the mesh goes.
        WriteMesh("Meshes\\lamp.nif", {"glow.dds"});
        dir.WriteFile("Textures\\wood.dds", "wood");
        dir.WriteFile("Textures\\glow.dds", "glow");
        // The one reference of the mod: it keeps chair.nif, and through that mesh wood.dds.
        WritePlugin("Plugins\\mod.esp", {NamedRecord("STAT", "chair", "MODL", "chair.nif")});
    }
    bool StateExists(const char* name) const { return fs::exists(dir.path() / ".zorvalith" / name); }
};

TEST_F(DeleteTrashTest, KeepsTheFilesInTheTrashAndUndoPutsThemBack) {
    WriteMod();
    const auto before = ModSnapshot(dir);
    // Read before the delete moves the mesh away; the content serves both the byte comparison and
    // the expected size, as the mesh's length is not written out in this test.
    const std::string lamp = dir.ReadFile("Meshes\\lamp.nif");

    ASSERT_EQ(DeleteUnusedFiles(), OperationStatus::Completed);

    EXPECT_EQ(FilesBelow(dir, "Meshes"), std::vector<std::string>{"chair.nif"});
    // The first delete of a new mod gets folder 1. Below it each file keeps its resource folder,
    // so names from Icons, Meshes and Textures cannot collide.
    EXPECT_EQ(FilesBelow(dir, ".zorvalith/trash/1"),
              (std::vector<std::string>{"Icons/sub/x.tga", "Meshes/lamp.nif", "Textures/glow.dds"}));
    EXPECT_EQ(dir.ReadFile(".zorvalith/trash/1/Meshes/lamp.nif"), lamp);
    ui.lines.clear();
    WriteStartupLines();
    EXPECT_NE(std::find(ui.lines.begin(), ui.lines.end(),
                        "Found 3 file(s) in the trash (" + SizeText(14 + lamp.size()) + ")"),
              ui.lines.end());
    // A delete writes the same journal as a rename. Its trash number ties it to the folder
    // trash\1, and its entries stand in the order of deletion, icons, meshes, textures, which puts
    // the mesh at index 1.
    const auto journal = ReadRenameJournal();
    ASSERT_TRUE(journal);
    EXPECT_FALSE(journal->Interrupted());
    EXPECT_EQ(journal->trash, 1u);
    ASSERT_EQ(journal->deletes.size(), 3u);
    EXPECT_EQ(journal->deletes[1].path, "Meshes\\lamp.nif");

    ui.lines.clear();
    ASSERT_EQ(PreviewUndo(), OperationStatus::Completed);
    // The plan runs backwards through the delete: the texture went last and comes back first.
    // Icons\sub was removed as an empty folder, so it has to be made before x.tga can move into
    // it.
    EXPECT_EQ(ui.lines, (std::vector<std::string>{
                            "FOLDER Icons\\sub",
                            "MOVE .zorvalith\\trash\\1\\Textures\\glow.dds -> Textures\\glow.dds",
                            "MOVE .zorvalith\\trash\\1\\Meshes\\lamp.nif -> Meshes\\lamp.nif",
                            "MOVE .zorvalith\\trash\\1\\Icons\\sub\\x.tga -> Icons\\sub\\x.tga",
                            "Plan: 0 files to restore, 3 to move back, 0 temporary files and 0 folders to remove"}));
    ASSERT_EQ(UndoLastRename(), OperationStatus::Completed);

    EXPECT_EQ(ModSnapshot(dir), before);
    // Undo uses up what it worked from: once the files are back, neither the trash folder nor the
    // journal remains, so the same delete cannot be taken back twice.
    EXPECT_FALSE(StateExists("trash"));
    EXPECT_FALSE(StateExists("rename.journal"));
    ui.lines.clear();
    WriteStartupLines();
    EXPECT_TRUE(std::none_of(ui.lines.begin(), ui.lines.end(),
                             [](const std::string& line) { return line.find("trash") != std::string::npos; }));
}

TEST_F(DeleteTrashTest, APreviewListsWhatWouldGoAndCreatesNothing) {
    WriteMod();
    // A snapshot of the whole folder, in which the log counts as well, so a preview that wrote
    // even a log would fail here.
    const auto before = dir.Snapshot();

    ASSERT_EQ(DeleteUnusedFiles(DeleteMode::DryRun), OperationStatus::Completed);

    EXPECT_EQ(dir.Snapshot(), before);
    EXPECT_FALSE(fs::exists(dir.path() / ".zorvalith"));
    const std::uint64_t bytes = 10 + fs::file_size(dir.path() / "Meshes" / "lamp.nif") + 4;
    // The folder line stands after the file lines because Icons\sub would be empty only once x.tga
    // had gone. The byte count is the sum of the three files' sizes, not of the space they take on
    // disk.
    EXPECT_EQ(ui.lines, (std::vector<std::string>{"DELETE Icons\\sub\\x.tga", "DELETE Meshes\\lamp.nif",
                                                  "DELETE Textures\\glow.dds", "EMPTY Icons\\sub",
                                                  Format("Plan: 3 files to delete, %llu bytes, 1 empty folders to remove",
                                                         static_cast<unsigned long long>(bytes))}));
}

TEST_F(DeleteTrashTest, PermanentlyRemovesForGoodAndKeepsNoJournal) {
    WriteMod();
    ASSERT_EQ(DeleteUnusedFiles(DeleteMode::Permanently), OperationStatus::Completed);
    EXPECT_EQ(FilesBelow(dir, "Textures"), std::vector<std::string>{"wood.dds"});
    EXPECT_FALSE(fs::exists(dir.path() / ".zorvalith"));
}

// No plugin names a texture here, so each run deletes exactly the one file just written. Run 4
// pushes out trash 1 and run 5 pushes out trash 2, and the numbers go on counting instead of being
// used again.
TEST_F(DeleteTrashTest, TheTrashKeepsTheLastThreeDeletes) {
    for (int run = 1; run <= 5; ++run) {
        dir.WriteFile("Textures\\t" + std::to_string(run) + ".dds", "t");
        ASSERT_EQ(DeleteUnusedFiles(), OperationStatus::Completed);
    }
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(dir.path() / ".zorvalith" / "trash"))
        kept.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no set order. Sorting as text is enough while the
    // numbers have one digit.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"3", "4", "5"}));
    EXPECT_EQ(FilesBelow(dir, ".zorvalith/trash/5"), std::vector<std::string>{"Textures/t5.dds"});
    EXPECT_NE(Log().find("Removed the trash of an earlier delete, .zorvalith\\trash\\2\r\n"), std::string::npos);
}

// A delete replaces the journal of the change before it: undo takes back the last change, and a
// delete that deletes nothing leaves the last change's journal alone.
TEST_F(DeleteTrashTest, UndoTakesBackTheLastChangeWhicheverItWas) {
    WriteMod();
    dir.WriteFile("ren.cfg", "[Textures]\nwood.dds oak.dds\n");
    ASSERT_EQ(RenameFiles("ren.cfg"), OperationStatus::Completed);
    // Taken after the rename, since undoing the delete must lead back to the renamed mod and not
    // to the one before the rename.
    const auto renamed = ModSnapshot(dir);
    ASSERT_EQ(DeleteUnusedFiles(), OperationStatus::Completed);
    ASSERT_TRUE(ReadRenameJournal()->IsDelete());

    ASSERT_EQ(UndoLastRename(), OperationStatus::Completed);
    EXPECT_EQ(ModSnapshot(dir), renamed);

    dir.WriteFile("back.cfg", "[Textures]\noak.dds wood.dds\n");
    ASSERT_EQ(RenameFiles("back.cfg"), OperationStatus::Completed);
    // This clears the unused files without touching the rename's journal, so that the next delete
    // has nothing left to find.
    ASSERT_EQ(DeleteUnusedFiles(DeleteMode::Permanently), OperationStatus::Completed);
    ASSERT_EQ(DeleteUnusedFiles(), OperationStatus::Completed);  // finds nothing
    const auto journal = ReadRenameJournal();
    ASSERT_TRUE(journal);
    EXPECT_FALSE(journal->IsDelete());
    ASSERT_EQ(UndoLastRename(), OperationStatus::Completed);
    // Undo turns wood.dds back into oak.dds. The unused glow.dds was deleted permanently and stays
    // gone.
    EXPECT_EQ(FilesBelow(dir, "Textures"), std::vector<std::string>{"oak.dds"});
}

// A delete that stopped before its end is named as a delete, in the refusal of each front end and
// in the dialog's start-up question and the line after its No; undo takes it back.
TEST_F(DeleteTrashTest, AnInterruptedDeleteIsNamedAsADelete) {
    WriteMod();
    const auto before = ModSnapshot(dir);
    ASSERT_EQ(DeleteUnusedFiles(), OperationStatus::Completed);
    const std::string journal = dir.ReadFile(".zorvalith/rename.journal");
    // Cuts off the journal's last line, which makes it read as a delete that never reached its
    // end. Starting the search at size - 2 passes over the final line break: for "a\nb\n" it finds
    // index 1 and keeps "a\n".
    dir.WriteFile(".zorvalith/rename.journal", journal.substr(0, journal.rfind('\n', journal.size() - 2) + 1));
    ASSERT_EQ(FindInterruptedChange(), InterruptedChange::Delete);
    // The wording depends on whether the front end has a menu bar: one message points to a menu
    // item, the other to the undo command. Either way the report is refused with a single box.
    for (const bool menuBar : {false, true}) {
        ui.boxes.clear();
        ui.menuBar = menuBar;
        EXPECT_EQ(RunWorkerSteps(IDC_REPORT), WorkerResult::Refused);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, menuBar ? "An interrupted delete was found. Use Tools > Undo last change first."
                                            : "An interrupted delete was found. Run undo to take it back first.");
    }
    ui.boxes.clear();
    ui.lines.clear();
    // The answer must be waiting before the dialog starts, because the question comes up during
    // its start.
    ui.QueueBoxAnswer(IDNO);
    InitDialog(ui);
    WaitUntilIdle();
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes[0].text, "An interrupted delete was found. Take it back now?");
    EXPECT_EQ(ui.lines.back(), "A delete was interrupted; use Tools > Undo last change to take it back.");
    ASSERT_EQ(UndoLastRename(), OperationStatus::Completed);
    EXPECT_EQ(ModSnapshot(dir), before);
    EXPECT_FALSE(FindInterruptedChange());
}

// What undo finds of a deleted file since the delete, and how it answers.
struct FoundSince {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // folder as their argument.
    void (*change)(const TempDir& dir);
    const char* refusal;  // the box's message, or none when the undo runs
};

// The paths can name trash/1 outright because every case starts with a new mod and deletes once.
const FoundSince FOUND_SINCE[] = {
    {"Untouched", [](const TempDir&) {}, nullptr},
    {"ChangedInTheTrash", [](const TempDir& d) { d.WriteFile(".zorvalith/trash/1/Textures/glow.dds", "edited"); },
     "Cannot take the delete back: .zorvalith\\trash\\1\\Textures\\glow.dds has been changed since"},
    {"MadeAgainInItsPlace", [](const TempDir& d) { d.WriteFile("Textures/glow.dds", "new"); },
     "Cannot take the delete back: both Textures\\glow.dds and .zorvalith\\trash\\1\\Textures\\glow.dds exist"},
    {"RemovedFromTheTrash", [](const TempDir& d) { fs::remove(d.path() / ".zorvalith/trash/1/Textures/glow.dds"); },
     "Cannot take the delete back: Textures\\glow.dds is missing"},
    {"ItsFolderRemoved", [](const TempDir& d) { fs::remove_all(d.path() / "Icons" / "sub"); }, nullptr},
};

class UndoOfADeleteTest : public DeleteTrashTest, public ::testing::WithParamInterface<FoundSince> {};

// GoogleTest finds this by the type's namespace and prints the case's name in a failure instead of
// the raw bytes of the struct.
void PrintTo(const FoundSince& found, std::ostream* out) { *out << found.name; }

TEST_P(UndoOfADeleteTest, RunsOnlyWhenEveryFileIsAsTheDeleteLeftIt) {
    WriteMod();
    const auto before = ModSnapshot(dir);
    ASSERT_EQ(DeleteUnusedFiles(), OperationStatus::Completed);
    GetParam().change(dir);
    // Taken after the change, so that a refused undo is measured against what it found, not
    // against the mod as it was before the delete.
    const auto changed = dir.Snapshot();
    ui.boxes.clear();

    if (GetParam().refusal == nullptr) {
        ASSERT_EQ(UndoLastRename(), OperationStatus::Completed);
        EXPECT_EQ(ModSnapshot(dir), before);
        return;
    }
    // One file out of place refuses the whole undo: the other two could be moved back, but they
    // stay in the trash, so the mod is never left half restored.
    EXPECT_EQ(UndoLastRename(), OperationStatus::Refused);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, std::string(GetParam().refusal) + "\n\nDo not forget to check log file zorvalith.log");
    auto after = dir.Snapshot();
    // The log is taken out of both sides, so the comparison holds whether or not the refused undo
    // writes to it.
    std::erase_if(after, [](const auto& f) { return f.first == "zorvalith.log"; });
    auto expected = changed;
    std::erase_if(expected, [](const auto& f) { return f.first == "zorvalith.log"; });
    EXPECT_EQ(after, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, UndoOfADeleteTest, ::testing::ValuesIn(FOUND_SINCE),
                         [](const auto& test) { return std::string(test.param.name); });

// Files whose stored paths differ only in case: the game loads one of them, so neither is
// deleted, used or not; a file beside them without a twin goes as usual.
TEST_F(DeleteTrashTest, NeverDeletesACaseTwin) {
    dir.WriteFile("Textures/du/a.dds", "lower");
    dir.WriteFile("Textures/DU/a.dds", "upper");
    dir.WriteFile("Textures/du/b.dds", "alone");
    // Where the file system folds case, the second write lands in the first file: both paths
    // exist, but the content reads "upper". That is why existence alone does not decide, and the
    // content is compared too.
    if (!fs::exists(dir.path() / "Textures" / "DU" / "a.dds") || dir.ReadFile("Textures/du/a.dds") != "lower")
        GTEST_SKIP() << "the file system folds case";

    ASSERT_EQ(DeleteUnusedFiles(), OperationStatus::Completed);

    EXPECT_EQ(FilesBelow(dir, "Textures"), (std::vector<std::string>{"DU/a.dds", "du/a.dds"}));
}

TEST_F(DeleteTrashTest, TheQuestionNamesTheCountAndSizeAndListsNothing) {
    WriteMod();
    const auto before = dir.Snapshot();
    const auto question = DeleteQuestion();
    ASSERT_TRUE(question);
    const std::uint64_t bytes = 10 + fs::file_size(dir.path() / "Meshes" / "lamp.nif") + 4;
    // The size is the sum of the same three files that the delete would take, so the question and
    // the preview agree for the same mod.
    EXPECT_EQ(*question, "Delete 3 unused files (" + SizeText(bytes) + ")? They can be restored with Undo.");
    EXPECT_TRUE(ui.lines.empty());
    EXPECT_EQ(dir.Snapshot(), before);
}

TEST(SizeText, ShowsBytesThenOneDecimalOfTheLargestUnit) {
    EXPECT_EQ(SizeText(0), "0 bytes");
    EXPECT_EQ(SizeText(1023), "1023 bytes");
    EXPECT_EQ(SizeText(1536), "1.5 KB");
    EXPECT_EQ(SizeText(5u * 1024 * 1024), "5.0 MB");
    // Units step by 1024, so 1536 bytes are 1.5 KB. The ull suffix is needed: 3 * 1024 * 1024 *
    // 1024 is 3221225472, more than a 32-bit int holds.
    EXPECT_EQ(SizeText(3ull * 1024 * 1024 * 1024 / 2), "1.5 GB");
}

}  // namespace
}  // namespace zv::test
