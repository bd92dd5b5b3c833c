// The keep list follows a rename: a moved file that a keep line kept, and that no line keeps
// under its new name, gets an exact line for its new name appended to zorvalith.keep, as a step
// of the plan (the preview's KEEP line, the journal) that undo takes back byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "mod_fixture.h"
#include "operations/operations.h"

namespace zv::test {
namespace {

struct KeepCase {
    const char* name;
    const char* keep;  // the keep file's bytes, or none
    const char* config;
    std::vector<std::string> added;  // the preview's KEEP lines
    const char* plan;                // the preview's last line
};

constexpr const char* PLAN_WITHOUT_KEEP = "Plan: 1 moves, 1 new folders, 0 meshes and 0 plugins to rewrite";

const KeepCase KEEP_CASES[] = {
    {"ExactLineFollows", "; placed by scripts\r\nMeshes\\lever.nif\r\n", "[Meshes]\nlever.nif mech\\lever2.nif\n",
     {"Meshes\\mech\\lever2.nif"}, "Plan: 1 moves, 1 new folders, 0 meshes and 0 plugins to rewrite, 1 keep line to add"},
    {"LastLineWithoutItsEnd", "Meshes\\lever.nif", "[Meshes]\nlever.nif mech\\lever2.nif\n", {"Meshes\\mech\\lever2.nif"},
     "Plan: 1 moves, 1 new folders, 0 meshes and 0 plugins to rewrite, 1 keep line to add"},
    {"PatternStillMatches", "Meshes\\**\\*lever*\r\n", "[Meshes]\nlever.nif mech\\lever2.nif\n", {}, PLAN_WITHOUT_KEEP},
    {"NothingKept", "Meshes\\other.nif\r\n", "[Meshes]\nlever.nif mech\\lever2.nif\n", {}, PLAN_WITHOUT_KEEP},
    {"NoKeepFile", nullptr, "[Meshes]\nlever.nif mech\\lever2.nif\n", {}, PLAN_WITHOUT_KEEP},
};

class KeepFollowsTest : public ModFixture, public ::testing::WithParamInterface<KeepCase> {
protected:
    void SetUp() override {
        WriteMesh("Meshes/lever.nif", {});
        WriteMesh("Meshes/other.nif", {});
        if (GetParam().keep != nullptr) dir.WriteFile("zorvalith.keep", GetParam().keep);
        dir.WriteFile("mod.cfg", GetParam().config);
    }
    std::vector<std::string> KeepLines() const {
        std::vector<std::string> lines;
        for (const std::string& line : ui.lines)
            if (line.starts_with("KEEP ")) lines.push_back(line.substr(5));
        return lines;
    }
};

void PrintTo(const KeepCase& c, std::ostream* out) { *out << c.name; }

TEST_P(KeepFollowsTest, TheKeptFileStaysKeptAndUndoGivesTheKeepFileBack) {
    const auto before = ModSnapshot(dir);
    ASSERT_EQ(PreviewRename("mod.cfg"), OperationStatus::Completed);
    EXPECT_EQ(KeepLines(), GetParam().added);
    ASSERT_FALSE(ui.lines.empty());
    EXPECT_EQ(ui.lines.back(), GetParam().plan);

    ASSERT_EQ(RenameFiles("mod.cfg"), OperationStatus::Completed);
    if (!GetParam().added.empty()) {
        const std::string keep = dir.ReadFile("zorvalith.keep");
        EXPECT_TRUE(keep.ends_with("\r\nMeshes\\mech\\lever2.nif\r\n")) << keep;
        // Kept through the report and the deletion.
        ui.lines.clear();
        ASSERT_EQ(DeleteUnusedFiles(), OperationStatus::Completed);
        EXPECT_EQ(FilesBelow(dir, "Meshes"), std::vector<std::string>{"mech/lever2.nif"});
        ASSERT_EQ(UndoLastRename(), OperationStatus::Completed);  // the delete's
        ASSERT_EQ(UndoLastRename(), OperationStatus::Refused);    // one level: the rename's is gone
        return;
    }
    ASSERT_EQ(UndoLastRename(), OperationStatus::Completed);
    EXPECT_EQ(ModSnapshot(dir), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepFollowsTest, ::testing::ValuesIn(KEEP_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

// Undo gives the keep file back byte for byte, also one without its last line end, and refuses
// one that was edited since.
struct KeepUndo {
    const char* name;
    const char* keep;
    bool editedSince;
};

const KeepUndo KEEP_UNDOS[] = {
    {"WithItsLineEnds", "Meshes\\lever.nif\r\n", false},
    {"WithoutTheLastLineEnd", "; x\r\nMeshes\\lever.nif", false},
    {"EditedSince", "Meshes\\lever.nif\r\n", true},
};

class KeepUndoTest : public ModFixture, public ::testing::WithParamInterface<KeepUndo> {};

void PrintTo(const KeepUndo& c, std::ostream* out) { *out << c.name; }

TEST_P(KeepUndoTest, GivesTheKeepFileBackOrRefuses) {
    WriteMesh("Meshes/lever.nif", {});
    dir.WriteFile("zorvalith.keep", GetParam().keep);
    dir.WriteFile("mod.cfg", "[Meshes]\nlever.nif mech\\lever2.nif\n");
    const auto before = ModSnapshot(dir);
    ASSERT_EQ(RenameFiles("mod.cfg"), OperationStatus::Completed);
    ui.lines.clear();
    ASSERT_EQ(PreviewUndo(), OperationStatus::Completed);
    EXPECT_NE(std::find(ui.lines.begin(), ui.lines.end(), "RESTORE zorvalith.keep"), ui.lines.end());
    if (GetParam().editedSince) {
        dir.WriteFile("zorvalith.keep", dir.ReadFile("zorvalith.keep") + "Meshes\\x.nif\r\n");
        const auto edited = ModSnapshot(dir);
        ui.boxes.clear();
        EXPECT_EQ(UndoLastRename(), OperationStatus::Refused);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_TRUE(ui.boxes[0].text.starts_with("Cannot take the rename back: zorvalith.keep has been changed since"));
        EXPECT_EQ(ModSnapshot(dir), edited);
        return;
    }
    ASSERT_EQ(UndoLastRename(), OperationStatus::Completed);
    EXPECT_EQ(ModSnapshot(dir), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepUndoTest, ::testing::ValuesIn(KEEP_UNDOS),
                         [](const auto& test) { return std::string(test.param.name); });

// The book art and sounds follow the same rules: a kept image that moves keeps its line, and the
// folder it leaves empty goes, both taken back by undo.
using KeepFollowsOptionalFolders = ModFixture;

TEST_F(KeepFollowsOptionalFolders, AKeptBookImageKeepsItsLineAndItsEmptiedFolderGoes) {
    dir.WriteFile("BookArt/du/pic.dds", "b");
    dir.WriteFile("zorvalith.keep", "BookArt\\du\\pic.dds\r\n");
    dir.WriteFile("mod.cfg", "[BookArt]\ndu\\pic.dds art\\pic.dds\n");
    const auto before = ModSnapshot(dir);
    ASSERT_EQ(PreviewRename("mod.cfg"), OperationStatus::Completed);
    EXPECT_NE(std::find(ui.lines.begin(), ui.lines.end(), "KEEP BookArt\\art\\pic.dds"), ui.lines.end());
    EXPECT_NE(std::find(ui.lines.begin(), ui.lines.end(), "EMPTY BookArt\\du"), ui.lines.end());

    ASSERT_EQ(RenameFiles("mod.cfg"), OperationStatus::Completed);
    EXPECT_TRUE(dir.ReadFile("zorvalith.keep").ends_with("\r\nBookArt\\art\\pic.dds\r\n"));
    EXPECT_EQ(FilesBelow(dir, "BookArt"), std::vector<std::string>{"art/pic.dds"});
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "BookArt/du"));
    ASSERT_EQ(UndoLastRename(), OperationStatus::Completed);
    EXPECT_EQ(ModSnapshot(dir), before);
}

}  // namespace
}  // namespace zv::test
