// Deleting unused files: icons, then meshes, then textures against the meshes that remain;
// the log and the list lines; folders left empty go, the resource folders stay.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "log/message_log.h"
#include "mod_fixture.h"
#include "operations/delete_unused.h"
#include "operations/mod_lists.h"
#include "operations/operations.h"
#include "operations/scan_references.h"
#include "tables/xref_table.h"

namespace zv::test {
namespace {

using DeleteUnusedTest = ModFixture;
namespace fs = std::filesystem;

// Runs the delete in-process on small mods and compares the files left on disk with the log and
// the list lines. Tables of cases cover which textures and meshes survive, and how much room the
// reference table needs. The fatal cases take the user interface away first and run in a death
// test's child process, so the parent can still look at the files and the log afterwards. The
// reference table is shared by the whole program, so a test that lowers its capacity has to put it
// back.
constexpr const char* LOG_START = "Deleting unreferenced resource files:\n";

TEST_F(DeleteUnusedTest, DeletesUnusedIconsMeshesAndTexturesInThatOrder) {
    dir.WriteFile("Icons\\a.tga", "i");
    dir.WriteFile("Icons\\sub\\x.tga", "i");
    WriteMesh("Meshes\\chair.nif", {"wood.dds"});
    // The mesh shares wood.dds with chair.nif. When lamp.nif goes, wood.dds stays for the mesh
    // that remains, while glow.dds loses its last user.
    WriteMesh("Meshes\\lamp.nif", {"glow.dds", "wood.dds"});
    // H.dds checks the order of the list: it is deleted after glow.dds because names are ordered
    // without regard to case. By byte value the capital would come first.
    for (const char* t : {"Textures\\wood.dds", "Textures\\glow.dds", "Textures\\H.dds"}) dir.WriteFile(t, "t");
    WritePlugin("Plugins\\mod.esp", {NamedRecord("MISC", "cup", "ITEX", "a.tga"),
                                     NamedRecord("STAT", "chair", "MODL", "chair.nif")});

    ASSERT_EQ(DeleteUnusedFiles(), OperationStatus::Completed);

    EXPECT_EQ(FilesBelow(dir, "Icons"), (std::vector<std::string>{"a.tga"}));
    EXPECT_FALSE(fs::exists(dir.path() / "Icons" / "sub"));  // left empty
    EXPECT_TRUE(fs::is_directory(dir.path() / "Icons"));
    EXPECT_EQ(FilesBelow(dir, "Meshes"), (std::vector<std::string>{"chair.nif"}));
    EXPECT_EQ(FilesBelow(dir, "Textures"), (std::vector<std::string>{"wood.dds"}));
    // The log holds the files in the order they went and then the folder, marked by a closing
    // backslash. The folder comes last because it is empty only after its files are gone.
    EXPECT_EQ(Log(), Crlf(std::string(LOG_START) +
                          "  Icons\\sub\\x.tga\n  Meshes\\lamp.nif\n  Textures\\glow.dds\n  Textures\\H.dds\n"
                          "  Icons\\sub\\\n"));
    EXPECT_EQ(ui.lines, (std::vector<std::string>{
                            "Deleting unused icons...", "--> deleted Icons\\sub\\x.tga", "Deleting unused meshes...",
                            "--> deleted Meshes\\lamp.nif", "Deleting unused textures...", "--> deleted Textures\\glow.dds",
                            "--> deleted Textures\\H.dds", "--> removed empty folder Icons\\sub",
                            "Operation completed. Check zorvalith.log for results."}));
}

TEST_F(DeleteUnusedTest, NothingUnusedLeavesTheLogsFirstLineAlone) {
    WriteMesh("Meshes\\chair.nif", {"wood.dds"});
    dir.WriteFile("Textures\\wood.dds", "t");
    WritePlugin("Plugins\\mod.esp", {NamedRecord("STAT", "chair", "MODL", "chair.nif")});
    // Taken before the delete, so the comparison shows that a run which finds nothing also leaves
    // the mod's files as they were.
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
    // A plugin may name a texture directly, which counts apart from any mesh that uses it.
    bool pluginNamesTexture;
    std::vector<std::string> remainingMeshes;
    std::vector<std::string> remainingTextures;
};

// The middle case separates the two kinds of use: the mesh goes because nothing names it, yet its
// texture stays through the plugin's own reference.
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
    // The mod holds no other.nif, so this record keeps no file in any of the cases.
    std::vector<TestRecord> records = {NamedRecord("MISC", "x", "MODL", "other.nif")};
    // Spelled in capitals on purpose: a name in a plugin must match the stored file in any case.
    if (fate.pluginNamesMesh) records.push_back(NamedRecord("STAT", "lamp", "MODL", "LAMP.NIF"));
    // Names a .tga while the mod holds the .dds; the reference still has to count for glow.dds.
    if (fate.pluginNamesTexture) records.push_back(NamedRecord("BSGN", "sign", "TNAM", "glow.tga"));
    WritePlugin("Plugins\\mod.esp", records);

    ASSERT_EQ(DeleteUnusedFiles(), OperationStatus::Completed);

    EXPECT_EQ(FilesBelow(dir, "Meshes"), fate.remainingMeshes);
    EXPECT_EQ(FilesBelow(dir, "Textures"), fate.remainingTextures);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextureFateTest, ::testing::ValuesIn(TEXTURE_FATES),
                         [](const auto& test) { return std::string(test.param.name); });

// Which meshes a deletion leaves, by what uses them: a plugin or a keep pattern passes use on
// to a mesh's animation companions, a companion's own use passes nothing on.
struct MeshUse {
    const char* name;
    std::vector<TestRecord> records;
    const char* keep;  // the keep file, or none
    std::vector<std::string> remaining;
};

// Naming a.nif, or keeping it by a pattern, keeps all four files. Naming xa.nif keeps it and
// xa.kf, but does not reach back to a.nif and a.kf, which are deleted.
const MeshUse MESH_USES[] = {
    {"NamedByAPlugin", {NamedRecord("NPC_", "a", "MODL", "a.nif")}, nullptr, {"a.kf", "a.nif", "xa.kf", "xa.nif"}},
    {"KeptByAPattern", {}, "Meshes\\a.nif\n", {"a.kf", "a.nif", "xa.kf", "xa.nif"}},
    {"OnlyACompanionIsNamed", {NamedRecord("NPC_", "a", "MODL", "xa.nif")}, nullptr, {"xa.kf", "xa.nif"}},
    {"NamedByNothing", {NamedRecord("MISC", "x", "MODL", "other.nif")}, nullptr, {}},
};

class MeshUseTest : public ModFixture, public ::testing::WithParamInterface<MeshUse> {};

void PrintTo(const MeshUse& use, std::ostream* out) { *out << use.name; }

TEST_P(MeshUseTest, CompanionsStayWithTheMeshesThatAreUsed) {
    const MeshUse& use = GetParam();
    for (const char* mesh : {"Meshes\\a.nif", "Meshes\\xa.nif", "Meshes\\xa.kf", "Meshes\\a.kf"}) WriteMesh(mesh, {});
    WritePlugin("Plugins\\mod.esp", use.records);
    // The keep file has to be in the mod's folder before the delete runs. The cases without one
    // leave the plugin's records to decide alone.
    if (use.keep != nullptr) dir.WriteFile("zorvalith.keep", use.keep);

    ASSERT_EQ(DeleteUnusedFiles(), OperationStatus::Completed);

    EXPECT_EQ(FilesBelow(dir, "Meshes"), use.remaining);
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshUseTest, ::testing::ValuesIn(MESH_USES),
                         [](const auto& test) { return std::string(test.param.name); });

// The reference table's limit holds for the commands that only count references: the most rows
// one scan counts fit in a table of that many, not in one row less.
struct CountedLimit {
    const char* name;
    std::uint32_t capacity;
    bool fits;
};

const CountedLimit COUNTED_LIMITS[] = {{"JustFits", 3, true}, {"OneRowShort", 2, false}};

class CountedLimitTest : public ModFixture, public ::testing::WithParamInterface<CountedLimit> {
protected:
    // The capacity is global and would carry over into later tests. A destructor restores it even
    // when a failed ASSERT leaves the test early.
    ~CountedLimitTest() override { Xref.capacity = MAX_XREF; }
};

void PrintTo(const CountedLimit& limit, std::ostream* out) { *out << limit.name; }

TEST_P(CountedLimitTest, TheMostRowsOneScanCountsMustFit) {
    const CountedLimit& limit = GetParam();
    // The icons' scan counts three rows, the others fewer.
    dir.WriteFile("Icons\\a.tga", "i");
    dir.WriteFile("Icons\\unused.tga", "i");
    WriteMesh("Meshes\\m.nif", {"t.dds"});
    dir.WriteFile("Textures\\t.dds", "t");
    // The three ITEX records all lead to a.tga, A.TGA included, so the icons' scan counts 3 rows:
    // a capacity of 3 fits and a capacity of 2 does not.
    WritePlugin("Plugins\\mod.esp", {NamedRecord("MISC", "x", "ITEX", "a.tga"), NamedRecord("MISC", "y", "ITEX", "a.tga"),
                                     NamedRecord("MISC", "z", "ITEX", "A.TGA"), NamedRecord("STAT", "m", "MODL", "m.nif")});
    Xref.capacity = limit.capacity;
    if (limit.fits) {
        ASSERT_EQ(GenerateConfigTemplate("out.cfg"), OperationStatus::Completed);
        EXPECT_NE(dir.ReadFile("out.cfg").find(Format("%-34s  %-34s ; 3 refs", "a.tga", "a.tga")), std::string::npos);
        ASSERT_EQ(DeleteUnusedFiles(), OperationStatus::Completed);
        EXPECT_EQ(FilesBelow(dir, "Icons"), (std::vector<std::string>{"a.tga"}));
        return;
    }
    // Without a user interface the fatal error goes to stderr and ends the process with code 1,
    // which is what EXPECT_EXIT can observe.
    SetUi(nullptr);
    EXPECT_EXIT(GenerateConfigTemplate("out.cfg"), ::testing::ExitedWithCode(1),
                Literal("Bug - XREF array is too small to handle data"));
    EXPECT_EXIT(DeleteUnusedFiles(), ::testing::ExitedWithCode(1), Literal("Bug - XREF array is too small to handle data"));
    // The table overflows while references are still being counted, before the first removal, so
    // even unused.tga is still there.
    EXPECT_EQ(FilesBelow(dir, "Icons"), (std::vector<std::string>{"a.tga", "unused.tga"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, CountedLimitTest, ::testing::ValuesIn(COUNTED_LIMITS),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(DeleteUnusedTest, FileWithANameTooLongForAnEntryStays) {
    // The length is counted from below the resource folder: "sub\" is 4 characters and the name
    // 96, which makes 100 and is one over the limit of 99.
    const std::string tooLong = "Textures\\sub\\" + std::string(96, 'g');  // 100 characters below Textures
    dir.WriteFile(tooLong, "t");
    dir.WriteFile("Textures\\sky.dds", "t");

    ASSERT_EQ(DeleteUnusedFiles(), OperationStatus::Completed);

    // A file that cannot be listed is never judged unused. It stays, and its folder stays with it
    // because it is not empty.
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
    const FileList icons = ListFolder(KIND_ICONS);
    // The scan has to come before DeleteUnreferenced, which works from its counts. No plugin names
    // an icon here, so both files count as unused.
    ScanReferences(icons, KIND_ICONS, nullptr, nullptr);
    // The list already holds b.tga, so the delete still tries to remove it and fails.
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
    // The removal of a.tga came before the failure and is not taken back.
    EXPECT_EQ(FilesBelow(dir, "Icons"), std::vector<std::string>{});
    // Each name is logged before its file is removed, so b.tga stands in the log although its
    // removal failed, and the error follows it.
    EXPECT_EQ(Log(), Crlf("  Icons\\a.tga\n  Icons\\b.tga\n\nERROR: Cannot remove file Icons\\b.tga\n\n"
                          "Operation has been aborted.\n"
                          "Any modified files can no longer be trusted - please, delete them!\n"));
}

TEST_F(DeleteUnusedTest, LogThatCannotBeCreatedIsFatal) {
    dir.WriteFile("Icons\\x.tga", "i");
    // A folder with the log's name keeps the log from being created. The delete must then end
    // before it removes anything, as there would be no record of it.
    dir.MakeDir("zorvalith.log");
    SetUi(nullptr);
    EXPECT_EXIT(DeleteUnusedFiles(), ::testing::ExitedWithCode(1), "^Cannot create log file zorvalith\\.log\n$");
    EXPECT_EQ(FilesBelow(dir, "Icons"), std::vector<std::string>{"x.tga"});
}

}  // namespace
}  // namespace zv::test
