// Animation companions of a mesh (dir\xname.nif, dir\xname.kf, dir\name.kf): used through their
// mesh in the reference scan, the usage report, the template and the deletion.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mod_fixture.h"
#include "operations/operations.h"
#include "operations/mod_lists.h"
#include "operations/scan_references.h"
#include "resources/nif_textures.h"
#include "tables/cfg_table.h"
#include "tables/xref_table.h"

namespace zv::test {
namespace {

// One line of the rename log with the old name padded to 32 columns. It ends in a plain "\n", so
// callers pass the joined text through Crlf before they look for it in the log.
std::string Renamed(const char* from, const char* to) { return Format("RENAMED  %-32s -> %s\n", from, to); }

// A usage row for a record of mod.esp, the one plugin these tests write: the plugin name padded to
// 32 columns, then the record type right-aligned in four.
std::string PluginRow(const char* type, const char* name) { return Format("%-32s  %4s %s", "mod.esp", type, name); }

// The rows of the mesh entry of that name: "plugin" for a plugin row, the text for a NIF row.
std::vector<std::string> RowsOf(const std::string& name) {
    std::vector<std::string> rows;
    const std::uint32_t index = FindCfgEntry(KIND_MESHES, name);
    // A name without an entry and an entry without rows both give an empty list, so a caller who
    // must tell them apart has to check Cfg.count as well. firstRefRow is used only when refCount
    // is not 0.
    if (index >= Cfg.count || Cfg.entries[index].refCount == 0) return rows;
    // The rows of one entry stand together in Xref, so the walk starts at its first row and stops
    // at the first row of another entry or at the end of the table.
    for (std::uint32_t r = Cfg.entries[index].firstRefRow; r < Xref.count && Xref.rows[r].entryIndex == index; ++r)
        rows.push_back(Xref.rows[r].sourceKind == KIND_PLUGINS ? std::string("plugin") : std::string(Xref.rows[r].text));
    // Fails when the rows of an entry are not adjacent or when refCount disagrees with them; the
    // walk by itself would just return fewer or more rows.
    EXPECT_EQ(rows.size(), Cfg.entries[index].refCount) << name;
    return rows;
}

// One case of the mesh scan: the files of Meshes (NIF files unless marked), the names that the
// plugin gives, and the rows each file gets.
struct CompanionCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    const char* name;
    std::vector<std::string> nifs;
    std::vector<std::string> otherFiles;  // files that are no NIF
    // Each name makes one STAT record whose id and MODL are both that name.
    std::vector<std::string> pluginNames;
    // Only the files listed here are looked up, and the order of the rows counts. A file left out
    // is covered by the count of entries alone.
    std::vector<std::pair<std::string, std::vector<std::string>>> rows;
};

// A file is a companion by its name, and its mesh passes a row on only when a plugin names that
// mesh. With a.nif named, xa.nif gets the row "a.nif"; xxa.nif gets none, because xa.nif has a row
// from a mesh but none from a plugin. Once the plugin names xa.nif too, xa.kf has two owners:
// a.nif as its x file and xa.nif as the animation of the same name. Names match without regard to
// case, but within one folder, and the row spells the owner as on disk.
const CompanionCase COMPANION_CASES[] = {
    {"AllThreeFollowTheirMesh",
     {"a.nif", "xa.nif", "xa.kf", "a.kf"},
     {},
     {"a.nif"},
     {{"a.nif", {"plugin"}}, {"xa.nif", {"a.nif"}}, {"xa.kf", {"a.nif"}}, {"a.kf", {"a.nif"}}}},
    {"UnusedMeshPassesNothingOn", {"a.nif", "xa.kf"}, {}, {}, {{"a.nif", {}}, {"xa.kf", {}}}},
    {"NoChainsThroughACompanion",
     {"a.nif", "xa.nif", "xxa.nif", "xa.kf"},
     {},
     {"a.nif"},
     {{"xa.nif", {"a.nif"}}, {"xxa.nif", {}}, {"xa.kf", {"a.nif"}}}},
    {"OneRowFromEachNamedOwner",
     {"a.nif", "xa.nif", "xa.kf"},
     {},
     {"a.nif", "xa.nif"},
     {{"xa.nif", {"plugin", "a.nif"}}, {"xa.kf", {"a.nif", "xa.nif"}}}},
    {"FolderAndCaseAsSpelledOnDisk",
     {"Sub\\A.NIF", "sub\\xa.KF", "other\\xa.kf"},
     {},
     {"sub\\a.nif"},
     {{"sub\\xa.KF", {"Sub\\A.NIF"}}, {"other\\xa.kf", {}}}},
    {"AFileThatIsNoNifIsNoCompanion", {"a.nif"}, {"xa.kf"}, {"a.nif"}, {{"a.nif", {"plugin"}}}},
    {"AnAnimationHasNoCompanions", {"a.kf", "xa.kf"}, {}, {"a.kf"}, {{"xa.kf", {}}}},
};

class CompanionScanTest : public ModFixture, public ::testing::WithParamInterface<CompanionCase> {};

// GoogleTest finds this by argument type and shows a failing case by its name instead of by its
// bytes.
void PrintTo(const CompanionCase& c, std::ostream* out) { *out << c.name; }

TEST_P(CompanionScanTest, CompanionOfAMeshWithAPluginRowGetsARowNamingTheMesh) {
    const CompanionCase& c = GetParam();
    // The .kf files are written with NIF content as well: the extension does not make a file a NIF
    // here, the content does.
    for (const std::string& nif : c.nifs) WriteMesh("Meshes\\" + nif, {});
    for (const std::string& other : c.otherFiles) dir.WriteFile("Meshes\\" + other, "not a mesh");
    std::vector<TestRecord> records;
    for (const std::string& name : c.pluginNames) records.push_back(NamedRecord("STAT", name, "MODL", name));
    WritePlugin("Plugins\\mod.esp", records);
    const NifFileList meshes = ListFolder<NifFileList>(KIND_MESHES);
    const FileList plugins = ListFolder(KIND_PLUGINS);

    ScanReferences(meshes, KIND_MESHES, nullptr, &plugins);

    // A file that is no NIF must not get an entry: for the case with the text file xa.kf the count
    // is 1, for a.nif alone.
    EXPECT_EQ(Cfg.count, c.nifs.size());
    for (const auto& [file, rows] : c.rows) EXPECT_EQ(RowsOf(file), rows) << file;
}

INSTANTIATE_TEST_SUITE_P(Cases, CompanionScanTest, ::testing::ValuesIn(COMPANION_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

using OtherKindScanTest = ModFixture;

// The companion rule belongs to meshes. The plugin uses a.nif as a texture, so xa.nif would get a
// row here if the rule were applied to names of any kind.
TEST_F(OtherKindScanTest, TexturesNamedLikeCompanionsGetNoRows) {
    dir.WriteFile("Textures\\a.nif", "t");
    dir.WriteFile("Textures\\xa.nif", "t");
    WritePlugin("Plugins\\mod.esp", {NamedRecord("STAT", "a", "PTEX", "a.nif")});
    const FileList textures = ListFolder(KIND_TEXTURES);
    const FileList plugins = ListFolder(KIND_PLUGINS);

    ScanReferences(textures, KIND_TEXTURES, nullptr, &plugins);

    EXPECT_EQ(Cfg.entries[FindCfgEntry(KIND_TEXTURES, "xa.nif")].refCount, 0u);
}

// A character of a published mod: its NPC_ names the mesh, and the skinned model and the
// animation lie beside it. An unused mesh has an animation of its own.
class CharacterModTest : public ModFixture {
protected:
    CharacterModTest() {
        // The plugin names this mesh and no other, so whatever else counts as used has to be
        // reached from it.
        WriteMesh("Meshes\\FMM\\FMM_death_Saris.nif", {"FMM\\saris.dds"});
        // Nothing but the companion names saris_skin.dds, so that texture is used only if the
        // companion itself counts as used.
        WriteMesh("Meshes\\FMM\\xFMM_death_Saris.nif", {"FMM\\saris_skin.dds"});
        WriteMesh("Meshes\\FMM\\xFMM_death_Saris.kf", {});
        // No record names the lamp, so its mesh, its animation and its texture are the three
        // unused files that the tests below expect.
        WriteMesh("Meshes\\old\\lamp.nif", {"old\\lamp.dds"});
        WriteMesh("Meshes\\old\\lamp.kf", {});
        for (const char* t : {"Textures\\FMM\\saris.dds", "Textures\\FMM\\saris_skin.dds", "Textures\\old\\lamp.dds"})
            dir.WriteFile(t, "t");
        WritePlugin("Plugins\\mod.esp", {NamedRecord("NPC_", "Saris", "MODL", "FMM\\FMM_death_Saris.nif")});
    }
};

TEST_F(CharacterModTest, ReportListsTheCompanionsAsUsedThroughTheirMesh) {
    ASSERT_EQ(CreateUsageReport("usage.txt"), OperationStatus::Completed);

    const std::string report = dir.ReadFile("usage.txt");
    // The rules above and below are part of the text searched for, so one file more or less in the
    // list of unused files fails the check.
    EXPECT_NE(report.find(Crlf("---------------------------------------------------\n"
                               "  Meshes\\old\\lamp.kf\n  Meshes\\old\\lamp.nif\n  Textures\\old\\lamp.dds\n"
                               "---------------------------------------------------\n")),
              std::string::npos)
        << report;
    // The use is passed on by a second step: from the plugin to the mesh, to its companion, to the
    // companion's texture.
    EXPECT_NE(report.find(Crlf("TEXTURE  FMM\\saris_skin.dds:\n  FMM\\xFMM_death_Saris.nif\n\n")), std::string::npos);
    // A mesh named by the plugin shows the record, a companion shows its mesh. lamp.kf stays
    // unreferenced although lamp.nif lies beside it, because no plugin names lamp.nif.
    EXPECT_NE(report.find(Crlf("MESH     FMM\\FMM_death_Saris.nif:\n  " + PluginRow("NPC_", "Saris") +
                               "\n\n"
                               "MESH     FMM\\xFMM_death_Saris.kf:\n  FMM\\FMM_death_Saris.nif\n\n"
                               "MESH     FMM\\xFMM_death_Saris.nif:\n  FMM\\FMM_death_Saris.nif\n\n"
                               "MESH     old\\lamp.kf:\n  NOT REFERENCED\n\n")),
              std::string::npos)
        << report;
    // Two lines about the steps of the run come first in the list, so the result has index 2.
    EXPECT_EQ(ui.lines[2], "Found 3 file(s), not referenced by ESP/ESM files");
}

TEST_F(CharacterModTest, TemplateCountsTheCompanionsReference) {
    ASSERT_EQ(GenerateConfigTemplate("t.cfg"), OperationStatus::Completed);

    const std::string cfg = dir.ReadFile("t.cfg");
    // Each companion has one row, the one from its mesh, and the template gives it its own name as
    // the new name.
    for (const char* companion : {"FMM\\xFMM_death_Saris.kf", "FMM\\xFMM_death_Saris.nif"})
        EXPECT_NE(cfg.find(Crlf(Format("%-34s  %-34s ; 1 refs\n", companion, companion))), std::string::npos)
            << companion;
    EXPECT_NE(cfg.find(Crlf(Format("%-34s  %-34s ; NOT REFERENCED\n", "old\\lamp.kf", "old\\lamp.kf"))),
              std::string::npos);
}

TEST_F(CharacterModTest, DeletionKeepsTheCompanionsAndTheirTexturesAndDropsTheUnusedMeshWithItsOwn) {
    ASSERT_EQ(DeleteUnusedFiles(), OperationStatus::Completed);

    // The two companions survive although no plugin names them; the folder old is gone from both
    // trees with its last file.
    EXPECT_EQ(FilesBelow(dir, "Meshes"),
              (std::vector<std::string>{"FMM/FMM_death_Saris.nif", "FMM/xFMM_death_Saris.kf", "FMM/xFMM_death_Saris.nif"}));
    EXPECT_EQ(FilesBelow(dir, "Textures"), (std::vector<std::string>{"FMM/saris.dds", "FMM/saris_skin.dds"}));
    // The two lines that end in a backslash are the folders left empty; they come after the files,
    // since a folder can go only once it is empty.
    EXPECT_EQ(Log(), Crlf("Deleting unreferenced resource files:\n"
                          "  Meshes\\old\\lamp.kf\n  Meshes\\old\\lamp.nif\n  Textures\\old\\lamp.dds\n"
                          "  Meshes\\old\\\n  Textures\\old\\\n"));
}

TEST_F(CharacterModTest, RenameMovesTheCompanionsWithTheirMesh) {
    // The configuration names just the mesh; the new names of both companions are derived from its
    // new name.
    dir.WriteFile("mod.cfg", "[Meshes]\nFMM\\FMM_death_Saris.nif  Saris\\Saris.NIF\n");

    ASSERT_EQ(RenameFiles("mod.cfg"), OperationStatus::Completed);

    // The skinned model takes the extension as the new mesh name spells it, .NIF, while the
    // animation keeps its own .kf. The list has capitals before small letters.
    EXPECT_EQ(FilesBelow(dir, "Meshes"), (std::vector<std::string>{"Saris/Saris.NIF", "Saris/xSaris.NIF",
                                                                    "Saris/xSaris.kf", "old/lamp.kf", "old/lamp.nif"}));
    // No texture is renamed, so the moved companion must hold the same bytes as the mesh that the
    // constructor wrote.
    const std::vector<std::uint8_t> skinned = BuildNif({{"FMM\\saris_skin.dds"}});
    EXPECT_EQ(dir.ReadFile("Meshes\\Saris\\xSaris.NIF"), std::string(skinned.begin(), skinned.end()));
    // The mesh comes first and its companions right after it; the empty line at the end closes the
    // step, so no further rename can follow unnoticed.
    EXPECT_NE(Log().find(Crlf("Renaming mesh files\n" + Renamed("FMM\\FMM_death_Saris.nif", "Saris\\Saris.NIF") +
                              Renamed("FMM\\xFMM_death_Saris.nif", "Saris\\xSaris.NIF") +
                              Renamed("FMM\\xFMM_death_Saris.kf", "Saris\\xSaris.kf") + "\n")),
              std::string::npos)
        << Log();
    EXPECT_NE(dir.ReadFile("Plugins\\mod.esp").find(Zstring("Saris\\Saris.NIF")), std::string::npos);
}

TEST_F(CharacterModTest, PreviewListsTheCompanionMovesAndUndoBringsThemBack) {
    dir.WriteFile("mod.cfg", "[Meshes]\nFMM\\FMM_death_Saris.nif  Saris\\Saris.nif\n");
    // Taken after mod.cfg is written, so the configuration is part of both snapshots and cannot
    // make them differ.
    const auto before = ModSnapshot(dir);

    ASSERT_EQ(PreviewRename("mod.cfg"), OperationStatus::Completed);
    std::vector<std::string> moves;
    for (const std::string& line : ui.lines)
        if (line.starts_with("MOVE ")) moves.push_back(line);
    EXPECT_EQ(moves, (std::vector<std::string>{"MOVE Meshes\\FMM\\FMM_death_Saris.nif -> Meshes\\Saris\\Saris.nif",
                                               "MOVE Meshes\\FMM\\xFMM_death_Saris.nif -> Meshes\\Saris\\xSaris.nif",
                                               "MOVE Meshes\\FMM\\xFMM_death_Saris.kf -> Meshes\\Saris\\xSaris.kf"}));

    // The rename starts from what the preview left behind, so it would not find its files if the
    // preview had moved them.
    ASSERT_EQ(RenameFiles("mod.cfg"), OperationStatus::Completed);
    ASSERT_EQ(UndoLastRename(), OperationStatus::Completed);
    EXPECT_EQ(ModSnapshot(dir), before);
}

// One rename of a mesh with all three companions (a.kf, xa.kf, xa.nif) beside it.
struct CompanionMove {
    const char* name;
    // Meshes written in addition to the four that each case starts with.
    std::vector<std::string> extraMeshes;
    const char* config;
    // In the order FilesBelow gives, with forward slashes and relative to Meshes.
    std::vector<std::string> meshesAfter;
    std::string meshBlock;  // the log's mesh step, RENAMED lines only
    // Compared with all list lines that start with "WARNING!", so an empty list means that none
    // may appear.
    std::vector<std::string> warnings;
};

// The new name d2\n2.NIF gives xa.nif the name d2\xn2.NIF, xa.kf the name d2\xn2.kf and a.kf the
// name d2\n2.kf. An entry of the companion's own changes nothing when it differs from the derived
// name or from the old one only in case: XB.KF still ends as xb.kf, and A.KF gives way to b.kf.
// With b.dat the mesh loses its .nif extension, so no names are derived, the companions stay and
// one warning says so.
const CompanionMove COMPANION_MOVES[] = {
    {"DerivedFromTheNewNameAsSpelled",
     {},
     "[Meshes]\na.nif d2\\n2.NIF\n",
     {"d2/n2.NIF", "d2/n2.kf", "d2/xn2.NIF", "d2/xn2.kf"},
     Renamed("a.nif", "d2\\n2.NIF") + Renamed("xa.nif", "d2\\xn2.NIF") + Renamed("xa.kf", "d2\\xn2.kf") +
         Renamed("a.kf", "d2\\n2.kf"),
     {}},
    {"RedundantAndCaseOnlyCompanionEntries",
     {},
     "[Meshes]\na.nif b.nif\nxa.kf XB.KF\na.kf A.KF\n",
     {"b.kf", "b.nif", "xb.kf", "xb.nif"},
     Renamed("a.nif", "b.nif") + Renamed("xa.nif", "xb.nif") + Renamed("xa.kf", "xb.kf") + Renamed("a.kf", "b.kf"),
     {}},
    {"ACompanionOfACompanionStays",
     {"xxa.nif"},
     "[Meshes]\na.nif b.nif\n",
     {"b.kf", "b.nif", "xb.kf", "xb.nif", "xxa.nif"},
     Renamed("a.nif", "b.nif") + Renamed("xa.nif", "xb.nif") + Renamed("xa.kf", "xb.kf") + Renamed("a.kf", "b.kf"),
     {}},
    {"AnotherExtensionKeepsThemWithAWarning",
     {},
     "[Meshes]\na.nif b.dat\n",
     {"a.kf", "b.dat", "xa.kf", "xa.nif"},
     Renamed("a.nif", "b.dat"),
     {"WARNING! Meshes\\a.nif keeps its animation files under their old names"}},
};

class CompanionMoveTest : public ModFixture, public ::testing::WithParamInterface<CompanionMove> {};

void PrintTo(const CompanionMove& c, std::ostream* out) { *out << c.name; }

TEST_P(CompanionMoveTest, CompanionsMoveOnceRightAfterTheirMesh) {
    const CompanionMove& c = GetParam();
    for (const char* mesh : {"Meshes\\a.nif", "Meshes\\xa.nif", "Meshes\\xa.kf", "Meshes\\a.kf"}) WriteMesh(mesh, {});
    for (const std::string& mesh : c.extraMeshes) WriteMesh("Meshes\\" + mesh, {});
    WritePlugin("Plugins\\mod.esp", {NamedRecord("NPC_", "a", "MODL", "a.nif")});
    dir.WriteFile("mod.cfg", c.config);

    ASSERT_EQ(RenameFiles("mod.cfg"), OperationStatus::Completed);

    EXPECT_EQ(FilesBelow(dir, "Meshes"), c.meshesAfter);
    // The block has to stand directly between the heading and the empty line, so a companion that
    // also has an entry in the configuration must not be moved or logged twice.
    EXPECT_NE(Log().find(Crlf("Renaming mesh files\n" + c.meshBlock + "\n")), std::string::npos) << Log();
    std::vector<std::string> warnings;
    for (const std::string& line : ui.lines)
        if (line.starts_with("WARNING!")) warnings.push_back(line);
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_EQ(Log().find("Potential bug"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompanionMoveTest, ::testing::ValuesIn(COMPANION_MOVES),
                         [](const auto& test) { return std::string(test.param.name); });

// A plugin that names a mesh's companions itself (a.nif with xa.nif, xa.kf and a.kf beside it):
// each such name follows its file as a name that the rename table renames does.
struct NamedCompanionCase {
    const char* name;
    const char* config;
    // One plugin record is made from each pair, in this order.
    std::vector<std::pair<std::string, std::string>> models;  // each NPC_ record's id and MODL
    // Runs parallel to models and needs the same length, since the test reads it by the same
    // index.
    std::vector<std::string> modelsAfter;                     // each record's MODL after the rename
};

// The plugin's spelling does not matter for the match: XA.KF becomes d2\xn2.kf, with the extension
// as the file has it. An entry that maps a companion to its own name, exactly or but for case,
// gives way to the derived name, so xa.nif becomes xb.nif and not XA.NIF. An entry D2\XN2.nif that
// agrees with the derived name but for case is written as d2\xn2.NIF.
const NamedCompanionCase NAMED_COMPANION_CASES[] = {
    {"TheSkinnedModelFollowsItsFile", "[Meshes]\na.nif d2\\n2.nif\n", {{"skin", "xa.nif"}}, {"d2\\xn2.nif"}},
    {"MeshAndEachCompanionNamed",
     "[Meshes]\na.nif d2\\n2.nif\n",
     {{"a", "a.nif"}, {"skin", "xa.nif"}, {"anim", "XA.KF"}, {"object", "a.kf"}},
     {"d2\\n2.nif", "d2\\xn2.nif", "d2\\xn2.kf", "d2\\n2.kf"}},
    {"AnotherExtensionLeavesThemNamedAsBefore",
     "[Meshes]\na.nif b.dat\n",
     {{"a", "a.nif"}, {"skin", "xa.nif"}, {"anim", "xa.kf"}},
     {"b.dat", "xa.nif", "xa.kf"}},
    {"EntriesThatKeepTheNameGiveTheDerivedOne",
     "[Meshes]\na.nif b.nif\nxa.nif XA.NIF\nxa.kf xa.kf\n",
     {{"skin", "xa.nif"}, {"anim", "xa.kf"}},
     {"xb.nif", "xb.kf"}},
    {"ARedundantEntryTakesTheDerivedSpelling",
     "[Meshes]\na.nif d2\\n2.NIF\nxa.nif D2\\XN2.nif\n",
     {{"skin", "xa.nif"}},
     {"d2\\xn2.NIF"}},
};

class NamedCompanionTest : public ModFixture, public ::testing::WithParamInterface<NamedCompanionCase> {};

void PrintTo(const NamedCompanionCase& c, std::ostream* out) { *out << c.name; }

// The lines of a text that start with the prefix, without their line ends.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a line end runs to the end of the text; start then passes the size
        // and the loop ends. A text that does end in "\n" gives no empty line after it.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // The log ends its lines in "\r\n", and the "\r" would spoil the comparison with the
        // expected lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with(prefix)) lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

TEST_P(NamedCompanionTest, PreviewRenameAndUndoRewriteTheCompanionNamesAsTheFilesMove) {
    const NamedCompanionCase& c = GetParam();
    for (const char* mesh : {"Meshes\\a.nif", "Meshes\\xa.nif", "Meshes\\xa.kf", "Meshes\\a.kf"}) WriteMesh(mesh, {});
    std::vector<TestRecord> records;
    std::vector<TestRecord> recordsAfter;
    std::vector<std::string> planned;
    std::vector<std::string> updated;
    // Builds four expectations side by side: the records before and after, the lines of the
    // preview and the lines of the log.
    for (std::size_t r = 0; r < c.models.size(); ++r) {
        const auto& [id, model] = c.models[r];
        records.push_back(NamedRecord("NPC_", id, "MODL", model));
        recordsAfter.push_back(NamedRecord("NPC_", id, "MODL", c.modelsAfter[r]));
        // A name that stays is in both plugins but must be neither planned nor logged; hence the
        // records are added before this test. In the case with b.dat only the first of three
        // records gives lines.
        if (model == c.modelsAfter[r]) continue;
        planned.push_back(Format("PLUGIN Plugins\\mod.esp: NPC_ %s MODL: %s -> %s", id.c_str(), model.c_str(),
                                 c.modelsAfter[r].c_str()));
        updated.push_back(Format("UPDATED  %4s, %-32s  (now uses %s)", "NPC_", id.c_str(), c.modelsAfter[r].c_str()));
    }
    WritePlugin("Plugins\\mod.esp", records);
    dir.WriteFile("mod.cfg", c.config);
    const auto before = ModSnapshot(dir);

    ASSERT_EQ(PreviewRename("mod.cfg"), OperationStatus::Completed);
    std::vector<std::string> previewed;
    for (const std::string& line : ui.lines)
        if (line.starts_with("PLUGIN ")) previewed.push_back(line);
    // Order and number count as well: one line for each record that changes, in the order of the
    // records.
    EXPECT_EQ(previewed, planned);

    ASSERT_EQ(RenameFiles("mod.cfg"), OperationStatus::Completed);
    const std::vector<std::uint8_t> plugin = NotedPlugin(recordsAfter);
    // The whole file is compared with one built from the expected records, so a wrong size or a
    // change to any other record fails too.
    EXPECT_EQ(dir.ReadFile("Plugins\\mod.esp"), std::string(plugin.begin(), plugin.end()));
    EXPECT_EQ(LinesStartingWith(Log(), "UPDATED "), updated);
    EXPECT_EQ(Log().find("Potential bug"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("No file"), std::string::npos) << Log();

    // The undo has to bring back the names inside the plugin as well as the files, since the
    // snapshot was taken before both changed.
    ASSERT_EQ(UndoLastRename(), OperationStatus::Completed);
    EXPECT_EQ(ModSnapshot(dir), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, NamedCompanionTest, ::testing::ValuesIn(NAMED_COMPANION_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace zv::test
