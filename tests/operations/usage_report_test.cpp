// The usage report: the unused list (through unused meshes too), the closing rule, the
// dependants blocks, and an unused list longer than a folder walk can hold.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "log/message_log.h"
#include "mod_fixture.h"
#include "operations/operations.h"
#include "operations/mod_lists.h"
#include "operations/scan_references.h"
#include "operations/usage_report.h"
#include "tables/cfg_table.h"
#include "tables/xref_table.h"
#include "support/low_limits.h"

namespace zv::test {
namespace {

using UsageReportTest = ModFixture;

// The text is kept with plain \n here; the tests pass it through Crlf before comparing it with the
// file, which has \r\n line ends.
constexpr const char* HEADER =
    "; Zorvalith resource usage report\n;\n"
    "; This file lists all provided resource files (icons, textures or meshes)\n"
    "; For each file it will list files that are dependent on this resource. Only\n"
    "; NIF files and ESP/ESM files are dependent on other resources.\n;\n"
    "; File also contains list of files, not used by ESP/ESM files, if any. E.g,\n"
    "; if texture is used by a NIF file, but NIF file itself is not used by\n"
    "; any ESP/ESM file, both of them will be listed as not used.\n\n";
// Stands above and below the list of unused files, but just once when everything is used.
constexpr const char* RULE = "---------------------------------------------------\n";

// A plugin row in the report's column layout, with mod.esp as the fixed file name. The two spaces
// of indentation are added by the caller.
std::string Row(const char* type, const char* name) { return Format("%-32s  %4s %s", "mod.esp", type, name); }

// The working folder of the report's own example: an icon and a mesh that the plugin names,
// a mesh that it does not, and textures used by each mesh or by nothing.
void WriteExampleMod(const ModFixture& mod, const TempDir& dir) {
    // Gives each outcome once: wood.dds is used through chair.nif, glow.dds is named just by the
    // unused lamp.nif, and sky.dds is named by nothing.
    dir.WriteFile("Icons\\a.tga", "icon");
    mod.WriteMesh("Meshes\\chair.nif", {"wood.dds"});
    mod.WriteMesh("Meshes\\lamp.nif", {"Textures\\glow.dds"});
    for (const char* t : {"Textures\\wood.dds", "Textures\\glow.dds", "Textures\\sky.dds"}) dir.WriteFile(t, "t");
    mod.WritePlugin("Plugins\\mod.esp", {NamedRecord("MISC", "cup", "ITEX", "a.tga"),
                                         NamedRecord("STAT", "chair", "MODL", "chair.nif")});
}

TEST_F(UsageReportTest, ListsUnusedFilesThenEveryResourcesDependants) {
    WriteExampleMod(*this, dir);
    ASSERT_EQ(CreateUsageReport("usage.txt"), OperationStatus::Completed);

    // The two parts differ in order: the unused list puts meshes before textures, the dependants
    // put textures before meshes. They also judge differently: glow.dds is listed as unused
    // because lamp.nif is, yet its block still names lamp.nif as a dependant. The kind labels are
    // padded to nine columns.
    const std::string expected =
        std::string(HEADER) + "LIST OF RESOURCE FILES NOT USED BY ANY ESP/ESM FILE\n" + RULE +
        "  Meshes\\lamp.nif\n  Textures\\glow.dds\n  Textures\\sky.dds\n" + RULE + "\n" +
        "ICON     a.tga:\n  " + Row("MISC", "cup") + "\n\n" +
        "TEXTURE  glow.dds:\n  lamp.nif\n\n"
        "TEXTURE  sky.dds:\n  NOT REFERENCED\n\n"
        "TEXTURE  wood.dds:\n  chair.nif\n\n"
        "MESH     chair.nif:\n  " + Row("STAT", "chair") + "\n\n" +
        "MESH     lamp.nif:\n  NOT REFERENCED\n\n";
    EXPECT_EQ(dir.ReadFile("usage.txt"), Crlf(expected));
    // The count of 3 is lamp.nif, glow.dds and sky.dds.
    EXPECT_EQ(ui.lines, (std::vector<std::string>{"Scanning files...", "Checking references...",
                                                  "Found 3 file(s), not referenced by ESP/ESM files",
                                                  "Generating usage report...", "Report file usage.txt has been created"}));
}

TEST_F(UsageReportTest, EachPartWarnsOfTheNamesTooLongForAnEntryInScanOrder) {
    WriteExampleMod(*this, dir);
    // 100 letters and the extension make 104 characters, which is over the limit of 99 for each of
    // the three kinds.
    const std::string icon = "Icons\\" + std::string(100, 'i') + ".tga";
    const std::string mesh = "Meshes\\" + std::string(100, 'm') + ".nif";
    const std::string texture = "Textures\\" + std::string(100, 't') + ".dds";
    dir.WriteFile(icon, "i");
    WriteMesh(mesh, {"wood.dds"});
    dir.WriteFile(texture, "t");
    ASSERT_EQ(CreateUsageReport("usage.txt"), OperationStatus::Completed);
    const auto warning = [](const std::string& path) {
        return "WARNING! Skipped " + path + " - its name is longer than 99 characters";
    };
    // The unused part scans icons, meshes, textures; the dependants icons, textures, meshes.
    EXPECT_EQ(ui.lines, (std::vector<std::string>{"Scanning files...", "Checking references...", warning(icon),
                                                  warning(mesh), warning(texture), "Found 3 file(s), not referenced by ESP/ESM files",
                                                  "Generating usage report...", warning(icon), warning(texture),
                                                  warning(mesh), "Report file usage.txt has been created"}));
}

TEST_F(UsageReportTest, EverythingUsedAndNoIcons) {
    WriteMesh("Meshes\\chair.nif", {"wood.dds"});
    dir.WriteFile("Textures\\wood.dds", "t");
    WritePlugin("Plugins\\mod.esp", {NamedRecord("STAT", "chair", "MODL", "chair.nif")});
    ASSERT_EQ(CreateUsageReport("usage.txt"), OperationStatus::Completed);

    // With nothing unused, a sentence takes the place of the list and one rule follows it. A kind
    // without files leaves no trace: there is no ICON block.
    const std::string expected = std::string(HEADER) + "ALL RESOURCE FILES ARE REFERENCED BY ESP/ESM FILES\n" + RULE +
                                 "\n" + "TEXTURE  wood.dds:\n  chair.nif\n\n" + "MESH     chair.nif:\n  " +
                                 Row("STAT", "chair") + "\n\n";
    EXPECT_EQ(dir.ReadFile("usage.txt"), Crlf(expected));
    EXPECT_EQ(ui.lines, (std::vector<std::string>{"Scanning files...", "Checking references...",
                                                  "All resource files are referenced by ESP/ESM files",
                                                  "Generating usage report...", "Report file usage.txt has been created"}));
}

// A texture's use decided by its meshes and the plugin.
struct TextureUse {
    // Becomes the end of the test's name, so it must be unique and hold letters, digits or
    // underscores only.
    const char* name;
    std::vector<std::string> chairTextures;  // z\chair.nif is named by the plugin; its rows sort last
    std::vector<std::string> lampTextures;   // sub\lamp.nif is not
    // Added to the plugin after the record that names z\chair.nif.
    std::vector<TestRecord> extraRecords;
    const char* unusedList;                  // the report's unused part
};

// A texture counts as used if a plugin or at least one used mesh names it. In
// AUsedMeshAfterAnUnusedOne the rows of sub\lamp.nif come before that of z\chair.nif, so a check
// that stopped at the first row would wrongly list glow.dds. NamedByThePlugin names it as .tga,
// which must match the .dds file.
const TextureUse TEXTURE_USES[] = {
    {"OnlyAnUnusedMesh", {}, {"glow.dds"}, {},
     "  Meshes\\sub\\lamp.nif\n  Textures\\glow.dds\n"},
    {"AlsoAUsedMesh", {"glow.dds"}, {"glow.dds"}, {}, "  Meshes\\sub\\lamp.nif\n"},
    {"AUsedMeshAfterAnUnusedOne", {"Glow.DDS"}, {"glow.dds", "glow.dds"}, {}, "  Meshes\\sub\\lamp.nif\n"},
    {"NamedByThePlugin", {}, {"glow.dds"}, {NamedRecord("LTEX", "glow", "DATA", "glow.tga")},
     "  Meshes\\sub\\lamp.nif\n"},
    {"NamedByNothing", {}, {}, {}, "  Meshes\\sub\\lamp.nif\n  Textures\\glow.dds\n"},
};

class TextureUseTest : public ModFixture, public ::testing::WithParamInterface<TextureUse> {};

// GoogleTest finds this through the namespace of TextureUse, so it has to stay beside the type; it
// makes a failing case print its name instead of raw bytes.
void PrintTo(const TextureUse& use, std::ostream* out) { *out << use.name; }

TEST_P(TextureUseTest, UnusedListFollowsTheMeshesThatAreUsed) {
    const TextureUse& use = GetParam();
    WriteMesh("Meshes\\z\\chair.nif", use.chairTextures);
    WriteMesh("Meshes\\sub\\lamp.nif", use.lampTextures);
    dir.WriteFile("Textures\\glow.dds", "t");
    // The plugin always names the chair and never the lamp, so the lamp is unused in each case and
    // the report always has a list.
    std::vector<TestRecord> records = {NamedRecord("STAT", "chair", "MODL", "z\\chair.nif")};
    records.insert(records.end(), use.extraRecords.begin(), use.extraRecords.end());
    WritePlugin("Plugins\\mod.esp", records);
    ASSERT_EQ(CreateUsageReport("usage.txt"), OperationStatus::Completed);

    const std::string report = dir.ReadFile("usage.txt");
    // The closing rule belongs to the searched text: without it, a surplus file at the end of the
    // list would go unnoticed.
    const std::string unusedPart =
        Crlf(std::string("LIST OF RESOURCE FILES NOT USED BY ANY ESP/ESM FILE\n") + RULE + use.unusedList + RULE);
    EXPECT_NE(report.find(unusedPart), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(Cases, TextureUseTest, ::testing::ValuesIn(TEXTURE_USES),
                         [](const auto& test) { return std::string(test.param.name); });

// Puts an entry without references into the rename table.
void AddUnreferencedEntry(const std::string& name) {
    // The kind is the same even for the entries that stand for icons below; the folder in the
    // result follows from the list handed to CollectUnreferenced.
    AppendCfgEntry(KIND_TEXTURES, name, name);
}

TEST_F(UsageReportTest, UnusedListGrowsPastOneWalksLimit) {
    // Has to live until the end of the test, as the lists are made and filled under its limits.
    const test::LowLimits limits;
    const FileList icons = ListFolder(KIND_ICONS);
    const FileList textures = ListFolder(KIND_TEXTURES);
    FileList unused;
    // No scan runs here, so both tables are emptied by hand; rows or entries of an earlier test
    // would otherwise be counted in.
    Xref.count = 0;
    Cfg.count = 0;
    for (std::uint32_t i = 0; i < test::TEST_LIST_FILES; ++i) AddUnreferencedEntry(std::string("i").append(std::to_string(i)));
    CollectUnreferenced(unused, icons);
    // Starts the table over, as a scan of the next folder would. The names already collected stay
    // in the list.
    Cfg.count = 0;
    for (std::uint32_t i = 0; i < 10; ++i) AddUnreferencedEntry(std::string("t").append(std::to_string(i)));
    CollectUnreferenced(unused, textures);

    // The icons alone make TEST_LIST_FILES names; the 10 textures must still be added behind them,
    // in table order.
    ASSERT_EQ(unused.count(), test::TEST_LIST_FILES + 10);
    EXPECT_EQ(*unused.Item(0), "Icons\\i0");
    EXPECT_EQ(*unused.Item(test::TEST_LIST_FILES), "Textures\\t0");
    EXPECT_EQ(*unused.Item(test::TEST_LIST_FILES + 9), "Textures\\t9");
}

TEST_F(UsageReportTest, RowWalksStopAtTheLastRow) {
    // A first scan leaves a second plugin row of a.dds behind the rows of the next scan, in
    // which a.dds is the last resource with references and has one mesh row.
    dir.WriteFile("Textures\\a.dds", "t");
    WritePlugin("Plugins\\mod.esp",
                {NamedRecord("LTEX", "one", "DATA", "a.dds"), NamedRecord("LTEX", "two", "DATA", "a.dds")});
    const FileList textures = ListFolder(KIND_TEXTURES);
    const FileList plugins = ListFolder(KIND_PLUGINS);
    ScanReferences(textures, KIND_TEXTURES, nullptr, &plugins);
    ASSERT_EQ(Xref.count, 2u);
    // The plugin list from before is used again, but the file no longer holds records, so the
    // second scan finds the mesh reference alone.
    WritePlugin("Plugins\\mod.esp", {});
    WriteMesh("Meshes\\lamp.nif", {"a.dds"});
    const NifFileList meshes = ListFolder<NifFileList>(KIND_MESHES);
    ScanReferences(textures, KIND_TEXTURES, &meshes, &plugins);
    // Row 0 now holds lamp.nif, while row 1 still holds the old plugin row for the same entry. The
    // entry index cannot end a walk here; only the count can.
    ASSERT_EQ(Xref.count, 1u);

    FileList unused;
    // A mesh row counts as a use unless the mesh is already in the unused list, so meshes have to
    // be collected before textures.
    unused.Add("Meshes\\lamp.nif");
    CollectUnreferenced(unused, textures);
    // lamp.nif was there before and a.dds joins it. Reading on into the old plugin row would make
    // a.dds look used and leave the count at 1.
    ASSERT_EQ(unused.count(), 2u);
    EXPECT_EQ(*unused.Item(1), "Textures\\a.dds");

    // ListDependants takes no file of its own but writes to the current one, so this must be open
    // before the call and closed before the text is read back.
    ASSERT_TRUE(OpenCurrentFile("r.txt"));
    ListDependants("TEXTURE");
    ASSERT_TRUE(CloseCurrentFile());
    // A walk past the count would add the old plugin row below lamp.nif.
    EXPECT_EQ(dir.ReadFile("r.txt"), Crlf("TEXTURE  a.dds:\n  lamp.nif\n\n"));
}

TEST_F(UsageReportTest, ReportOnRealMeshesAndPlugin) {
    ZV_REQUIRE_CORPUS("plugins/Ashlander Crafting.ESP");
    for (const char* mesh : {"_card_blank.nif", "flin_deck_20.nif", "all_types.nif"}) {
        ZV_REQUIRE_CORPUS(std::string("meshes/") + mesh);
        CopyCorpus(std::string("meshes/") + mesh, std::string("Meshes/") + mesh);
    }
    // The copy gets a short name, which is the one the report rows below must show.
    CopyCorpus("plugins/Ashlander Crafting.ESP", "Plugins/a.esp");
    dir.WriteFile("Textures\\__dan\\card\\alit.dds", "t");
    dir.WriteFile("Textures\\rf\\flin_cards.dds", "t");  // named as .tga by the mesh
    dir.WriteFile("Textures\\unused.dds", "t");
    dir.WriteFile("Icons\\m\\misc_prongs00.tga", "i");
    ASSERT_EQ(CreateUsageReport("usage.txt"), OperationStatus::Completed);

    const std::string report = dir.ReadFile("usage.txt");
    // The rule is directly followed by the first mesh. As icons would be listed before meshes,
    // this also shows that the icon is used.
    EXPECT_NE(report.find(Crlf(std::string(RULE) + "  Meshes\\_card_blank.nif\n  Meshes\\all_types.nif\n"
                                                   "  Meshes\\flin_deck_20.nif\n  Textures\\__dan\\card\\alit.dds\n"
                                                   "  Textures\\rf\\flin_cards.dds\n  Textures\\unused.dds\n")),
              std::string::npos)
        << report;
    // The block carries the name of the file on disk, not the .tga name stored in the mesh.
    EXPECT_NE(report.find(Crlf("TEXTURE  rf\\flin_cards.dds:\n  flin_deck_20.nif\n\n")), std::string::npos);
    // Checks the start of the row only; which record of the plugin names the icon is left open.
    EXPECT_NE(report.find(Crlf("ICON     m\\misc_prongs00.tga:\n  a.esp ")), std::string::npos) << report;
}

TEST_F(UsageReportTest, ReportThatCannotBeCreatedIsFatal) {
    SetUi(nullptr);
    // The folder does not exist, so the file cannot be created. EXPECT_EXIT runs the call in a
    // child process, and the anchors demand that this one line is all it writes to stderr. The
    // four backslashes stand for a single one in the message.
    EXPECT_EXIT(CreateUsageReport("missing\\r.txt"), ::testing::ExitedWithCode(1),
                "^Cannot create file missing\\\\r\\.txt\n$");
}

}  // namespace
}  // namespace zv::test
