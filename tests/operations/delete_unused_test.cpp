// Deleting unused files: icons, then meshes, then textures against the meshes that remain;
// the log and the list lines; folders stay.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "log/message_log.h"
#include "mod_fixture.h"
#include "operations/delete_unused.h"
#include "operations/operations.h"
#include "operations/scan_references.h"

namespace zv::test {
namespace {

using DeleteUnusedTest = ModFixture;
namespace fs = std::filesystem;

constexpr const char* LOG_START = "Deleting unreferenced resource files:\n";

TEST_F(DeleteUnusedTest, DeletesUnusedIconsMeshesAndTexturesInThatOrder) {
    dir.WriteFile("Icons\\a.tga", "i");
    dir.WriteFile("Icons\\sub\\x.tga", "i");
    WriteMesh("Meshes\\chair.nif", {"wood.dds"});
    WriteMesh("Meshes\\lamp.nif", {"glow.dds", "wood.dds"});
    for (const char* t : {"Textures\\wood.dds", "Textures\\glow.dds", "Textures\\H.dds"}) dir.WriteFile(t, "t");
    WritePlugin("Plugins\\mod.esp", {NamedRecord("MISC", "cup", "ITEX", "a.tga"),
                                     NamedRecord("STAT", "chair", "MODL", "chair.nif")});

    ASSERT_EQ(DeleteUnusedFiles(), OperationStatus::Completed);

    EXPECT_EQ(FilesBelow(dir, "Icons"), (std::vector<std::string>{"a.tga"}));
    EXPECT_TRUE(fs::is_directory(dir.path() / "Icons" / "sub"));
    EXPECT_EQ(FilesBelow(dir, "Meshes"), (std::vector<std::string>{"chair.nif"}));
    EXPECT_EQ(FilesBelow(dir, "Textures"), (std::vector<std::string>{"wood.dds"}));
    EXPECT_EQ(Log(), Crlf(std::string(LOG_START) +
                          "  Icons\\sub\\x.tga\n  Meshes\\lamp.nif\n  Textures\\glow.dds\n  Textures\\H.dds\n"));
    EXPECT_EQ(ui.lines, (std::vector<std::string>{
                            "Deleting unused icons...", "--> deleted Icons\\sub\\x.tga", "Deleting unused meshes...",
                            "--> deleted Meshes\\lamp.nif", "Deleting unused textures...", "--> deleted Textures\\glow.dds",
                            "--> deleted Textures\\H.dds", "Operation completed. Check zorvalith.log for results."}));
}

TEST_F(DeleteUnusedTest, NothingUnusedLeavesTheLogsFirstLineAlone) {
    WriteMesh("Meshes\\chair.nif", {"wood.dds"});
    dir.WriteFile("Textures\\wood.dds", "t");
    WritePlugin("Plugins\\mod.esp", {NamedRecord("STAT", "chair", "MODL", "chair.nif")});
    const auto before = ModSnapshot(dir);

    ASSERT_EQ(DeleteUnusedFiles(), OperationStatus::Completed);

    EXPECT_EQ(ModSnapshot(dir), before);
    EXPECT_EQ(Log(), Crlf(LOG_START));
    EXPECT_EQ(ui.lines, (std::vector<std::string>{"Deleting unused icons...", "Deleting unused meshes...",
                                                  "Deleting unused textures...",
                                                  "Operation completed. Check zorvalith.log for results."}));
}

// Whether a texture that a mesh names survives, by who names the mesh and the texture.
struct TextureFate {
    const char* name;
    bool pluginNamesMesh;
    bool pluginNamesTexture;
    std::vector<std::string> remainingMeshes;
    std::vector<std::string> remainingTextures;
};

const TextureFate TEXTURE_FATES[] = {
    {"OnlyADeletedMeshNamesIt", false, false, {}, {}},
    {"APluginNamesItToo", false, true, {}, {"glow.dds"}},
    {"ItsMeshIsUsed", true, false, {"lamp.nif"}, {"glow.dds"}},
};

class TextureFateTest : public ModFixture, public ::testing::WithParamInterface<TextureFate> {};

void PrintTo(const TextureFate& fate, std::ostream* out) { *out << fate.name; }

TEST_P(TextureFateTest, TextureGoesWithTheMeshesThatUsedIt) {
    const TextureFate& fate = GetParam();
    WriteMesh("Meshes\\lamp.nif", {"Textures\\glow.dds"});
    dir.WriteFile("Textures\\glow.dds", "t");
    std::vector<TestRecord> records = {NamedRecord("MISC", "x", "MODL", "other.nif")};
    if (fate.pluginNamesMesh) records.push_back(NamedRecord("STAT", "lamp", "MODL", "LAMP.NIF"));
    if (fate.pluginNamesTexture) records.push_back(NamedRecord("BSGN", "sign", "TNAM", "glow.tga"));
    WritePlugin("Plugins\\mod.esp", records);

    ASSERT_EQ(DeleteUnusedFiles(), OperationStatus::Completed);

    EXPECT_EQ(FilesBelow(dir, "Meshes"), fate.remainingMeshes);
    EXPECT_EQ(FilesBelow(dir, "Textures"), fate.remainingTextures);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextureFateTest, ::testing::ValuesIn(TEXTURE_FATES),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(DeleteUnusedTest, FileWithANameTooLongForAnEntryStays) {
    const std::string tooLong = "Textures\\sub\\" + std::string(96, 'g');  // 100 characters below Textures
    dir.WriteFile(tooLong, "t");
    dir.WriteFile("Textures\\sky.dds", "t");

    ASSERT_EQ(DeleteUnusedFiles(), OperationStatus::Completed);

    EXPECT_EQ(FilesBelow(dir, "Textures"), (std::vector<std::string>{"sub/" + std::string(96, 'g')}));
    EXPECT_EQ(Log(), Crlf(std::string(LOG_START) + "  Textures\\sky.dds\n"));
    EXPECT_EQ(ui.lines, (std::vector<std::string>{
                            "Deleting unused icons...", "Deleting unused meshes...", "Deleting unused textures...",
                            "WARNING! Skipped " + tooLong + " - its name is longer than 99 characters",
                            "--> deleted Textures\\sky.dds", "Operation completed. Check zorvalith.log for results."}));
}

TEST_F(DeleteUnusedTest, FileThatCannotBeRemovedIsFatal) {
    // An entry whose file went away after the scan: the removal fails.
    dir.WriteFile("Icons\\a.tga", "i");
    dir.WriteFile("Icons\\b.tga", "i");
    const FileList icons("Icons", true);
    ScanReferences(icons, KIND_ICONS, nullptr, nullptr);
    fs::remove(dir.path() / "Icons" / "b.tga");
    SetUi(nullptr);
    // The log is opened in the process that ends: where a death test's child is a new run of
    // the program (Windows), a log left open here would be closed over the child's.
    EXPECT_EXIT(
        {
            if (!OpenCurrentFile(LOG_FILE_NAME)) std::_Exit(3);
            DeleteUnreferenced("Icons");
        },
        ::testing::ExitedWithCode(1),
        "^Cannot remove file Icons\\\\b\\.tga\n\nDo not forget to check log file zorvalith\\.log\n$");
    EXPECT_EQ(FilesBelow(dir, "Icons"), std::vector<std::string>{});
    EXPECT_EQ(Log(), Crlf("  Icons\\a.tga\n  Icons\\b.tga\n\nERROR: Cannot remove file Icons\\b.tga\n\n"
                          "Operation has been aborted.\n"
                          "Any modified files can no longer be trusted - please, delete them!\n"));
}

TEST_F(DeleteUnusedTest, LogThatCannotBeCreatedIsFatal) {
    dir.WriteFile("Icons\\x.tga", "i");
    dir.MakeDir("zorvalith.log");
    SetUi(nullptr);
    EXPECT_EXIT(DeleteUnusedFiles(), ::testing::ExitedWithCode(1), "^Cannot create log file zorvalith\\.log\n$");
    EXPECT_EQ(FilesBelow(dir, "Icons"), std::vector<std::string>{"x.tga"});
}

}  // namespace
}  // namespace zv::test
