// The keep list's file: its lines and their errors, and the files it keeps in the template, the
// usage report and the deletion.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "log/message_log.h"
#include "mod_fixture.h"
#include "operations/keep_list.h"
#include "operations/operations.h"

namespace zv::test {
namespace {

// Copies by the view's length, so a NUL inside a std::string gets through. A plain literal passed
// here would end at its first NUL.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// One line of a keep file and the error it lists, if any.
struct LineCase {
    const char* name;
    std::string_view line;
    const char* error;  // the list line, or null for a valid or ignored line
};

const LineCase LINE_CASES[] = {
    {"Plain", "Meshes\\a.nif", nullptr},
    {"ForwardSlashes", "textures/a/**", nullptr},
    {"ResourceFolderAlone", "Textures", nullptr},
    {"Comment", "; Meshes\\..\\x", nullptr},
    {"HashComment", "  # anything", nullptr},
    {"Blank", " \t ", nullptr},
    {"LeadingSeparator", "\\Meshes\\a.nif", "ERROR: Pattern \\Meshes\\a.nif leaves the mod folder in the zorvalith.keep, line 1"},
    {"DotDot", "Meshes\\..\\x.nif", "ERROR: Pattern Meshes\\..\\x.nif leaves the mod folder in the zorvalith.keep, line 1"},
    {"Dot", "Meshes/./x.nif", "ERROR: Pattern Meshes/./x.nif leaves the mod folder in the zorvalith.keep, line 1"},
    {"EmptyPart", "Meshes\\\\x.nif", "ERROR: Pattern Meshes\\\\x.nif leaves the mod folder in the zorvalith.keep, line 1"},
    {"TrailingSeparator", "Meshes\\", "ERROR: Pattern Meshes\\ leaves the mod folder in the zorvalith.keep, line 1"},
    {"Colon", "C:\\Meshes\\x.nif", "ERROR: Pattern C:\\Meshes\\x.nif leaves the mod folder in the zorvalith.keep, line 1"},
    {"LeavesIsCheckedFirst", "Scripts\\..\\a", "ERROR: Pattern Scripts\\..\\a leaves the mod folder in the zorvalith.keep, line 1"},
    {"OtherFolder", "Music\\a.wav", "ERROR: Pattern Music\\a.wav names no resource folder in the zorvalith.keep, line 1"},
    {"Plugins", "Plugins\\a.esp", "ERROR: Pattern Plugins\\a.esp names no resource folder in the zorvalith.keep, line 1"},
    {"WildcardFolder", "*\\a.nif", "ERROR: Pattern *\\a.nif names no resource folder in the zorvalith.keep, line 1"},
    // A NUL would end the pattern short: the file keeps less than its line says.
    {"NulInAPattern", std::string_view("Textures\\a\0b.dds", 16), "ERROR: NUL character in the zorvalith.keep, line 1"},
    {"NulInAComment", std::string_view("; a\0b", 6), "ERROR: NUL character in the zorvalith.keep, line 1"},
};

class KeepLineTest : public ModFixture, public ::testing::WithParamInterface<LineCase> {};

// The test library finds this by the argument's type, so it must stay in the same namespace as
// LineCase. Failures then show the case's name.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

TEST_P(KeepLineTest, ListsAtMostOneErrorALine) {
    const LineCase& c = GetParam();
    // The added line end must not show up in the quoted pattern. Comparing the whole list of lines
    // also catches a second error: Scripts\..\a breaks both rules but may report just that it
    // leaves the mod folder.
    const auto keep = ParseKeepFile(Bytes(std::string(c.line) + "\r\n"));
    if (c.error == nullptr) {
        EXPECT_TRUE(keep.has_value());
        EXPECT_EQ(ui.lines, std::vector<std::string>{});
    } else {
        EXPECT_FALSE(keep.has_value());
        EXPECT_EQ(ui.lines, std::vector<std::string>{c.error});
    }
}

// The name becomes part of the test's name, so it has to be unique in the table and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, KeepLineTest, ::testing::ValuesIn(LINE_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

using KeepFileTest = ModFixture;

TEST_F(KeepFileTest, ReadsTrimmedPatternsWithTheirLinesAndListsEveryError) {
    const auto good = ParseKeepFile(Bytes("; kept for scripts\n\n  Meshes\\a.nif  \r\n#x\nIcons\\b;c.tga\n"
                                          "\tTextures\\c.dds\n"));
    ASSERT_TRUE(good.has_value());
    ASSERT_EQ(good->patterns().size(), 3u);
    EXPECT_EQ(good->patterns()[0].text(), "Meshes\\a.nif");
    EXPECT_EQ(good->patterns()[0].line(), 3u);
    EXPECT_EQ(good->patterns()[1].text(), "Icons\\b;c.tga");
    EXPECT_EQ(good->patterns()[2].text(), "Textures\\c.dds");

    const auto bad = ParseKeepFile(Bytes("Music\\a\nMeshes\\a.nif\n..\\x\n"));
    EXPECT_FALSE(bad.has_value());
    EXPECT_EQ(ui.lines, (std::vector<std::string>{
                            "ERROR: Pattern Music\\a names no resource folder in the zorvalith.keep, line 1",
                            "ERROR: Pattern ..\\x leaves the mod folder in the zorvalith.keep, line 3"}));
}

TEST_F(KeepFileTest, ALineWithANulKeepsNothing) {
    // Taken up to the NUL, the line would keep Textures\c.dds where it names something else.
    const std::string text("Textures\\c.dds\0\\..\\x\nTextures\\d.dds\n", 36);
    EXPECT_FALSE(ParseKeepFile(Bytes(text)).has_value());
    EXPECT_EQ(ui.lines, std::vector<std::string>{"ERROR: NUL character in the zorvalith.keep, line 1"});
}

TEST_F(KeepFileTest, MissingFileHoldsNoPatternsAndAFolderInItsPlaceIsFatal) {
    ASSERT_TRUE(LoadKeepFile().has_value());
    EXPECT_TRUE(LoadKeepFile()->empty());
    std::error_code noLinks;  // a link to nothing, where the system makes links
    std::filesystem::create_symlink("nowhere", dir.path() / "zorvalith.keep", noLinks);
    if (!noLinks) {
        ASSERT_TRUE(LoadKeepFile().has_value());
        EXPECT_TRUE(LoadKeepFile()->empty());
        std::filesystem::remove(dir.path() / "zorvalith.keep");
    }
    SetUi(nullptr);
    // The folder is made in the process that ends: where a death test's child is a new run of
    // the program (Windows), the lines above must find none.
    EXPECT_EXIT(
        {
            dir.MakeDir("Zorvalith.KEEP");
            LoadKeepFile();
        },
        ::testing::ExitedWithCode(1), "^zorvalith\\.keep is not a regular file\n$");
}

// A mod whose scripts place a mesh and a texture that no plugin names; the keep file names
// them, with the mesh's animation beside it.
class KeptModTest : public ModFixture {
protected:
    // The plugin has no records, so whatever counts as used here is used through the keep file.
    // The mesh pattern takes the .nif; the .kf follows as its animation and bolt.dds as its
    // texture. Two patterns match s.dds, while crate.nif and other.dds match none.
    KeptModTest() {
        WriteMesh("Meshes\\DDU\\ballista_projectile.nif", {"DDU\\bolt.dds"});
        WriteMesh("Meshes\\DDU\\ballista_projectile.kf", {});
        WriteMesh("Meshes\\DDU\\crate.nif", {});
        dir.WriteFile("Textures\\DDU\\bolt.dds", "t");
        dir.WriteFile("Textures\\splash\\deep\\s.dds", "t");
        dir.WriteFile("Textures\\other.dds", "t");
        WritePlugin("Plugins\\mod.esp", {});
        dir.WriteFile("Zorvalith.keep", "; placed by scripts\nMeshes/DDU/ballista_*.nif\nTextures\\splash\\**\n"
                                        "textures\\**\\s.dds\n");
    }
};

// Builds the expected report row: the file name padded to 32 columns, then the pattern exactly as
// the keep file spells it.
std::string KeepRow(const char* pattern) { return Format("%-32s  %4s %s", "zorvalith.keep", "KEEP", pattern); }

TEST_F(KeptModTest, DeletionLeavesWhatThePatternsNameAndWhatFollowsFromIt) {
    ASSERT_EQ(DeleteUnusedFiles(), OperationStatus::Completed);

    // Full listings are compared, so this proves both that the kept files survive and that
    // crate.nif and other.dds are gone.
    EXPECT_EQ(FilesBelow(dir, "Meshes"),
              (std::vector<std::string>{"DDU/ballista_projectile.kf", "DDU/ballista_projectile.nif"}));
    EXPECT_EQ(FilesBelow(dir, "Textures"), (std::vector<std::string>{"DDU/bolt.dds", "splash/deep/s.dds"}));
}

TEST_F(KeptModTest, ReportAndTemplateShowOneKeepRowPerMatchingPattern) {
    ASSERT_EQ(CreateUsageReport("usage.txt"), OperationStatus::Completed);
    ASSERT_EQ(GenerateConfigTemplate("t.cfg"), OperationStatus::Completed);

    // The order also shows that sorting ignores letter case: by plain bytes the capital T of
    // Textures\splash\** would come first.
    const std::string report = dir.ReadFile("usage.txt");
    // Rows of one kind sort by their text: "*" before "s".
    EXPECT_NE(report.find(Crlf("TEXTURE  splash\\deep\\s.dds:\n  " + KeepRow("textures\\**\\s.dds") + "\n  " +
                               KeepRow("Textures\\splash\\**") + "\n\n")),
              std::string::npos)
        << report;
    // The animation is listed under its mesh and has no KEEP row of its own, because
    // ballista_*.nif does not match a .kf name.
    EXPECT_NE(report.find(Crlf("MESH     DDU\\ballista_projectile.kf:\n  DDU\\ballista_projectile.nif\n\n"
                               "MESH     DDU\\ballista_projectile.nif:\n  " + KeepRow("Meshes/DDU/ballista_*.nif") +
                               "\n\n")),
              std::string::npos)
        << report;
    EXPECT_NE(report.find(Crlf("  Meshes\\DDU\\crate.nif\n  Textures\\other.dds\n")), std::string::npos) << report;
    const std::string cfg = dir.ReadFile("t.cfg");
    // Each matching pattern counts as one reference: two patterns and no plugin give 2 refs.
    EXPECT_NE(cfg.find(Crlf(Format("%-34s  %-34s ; 2 refs\n", "splash\\deep\\s.dds", "splash\\deep\\s.dds"))),
              std::string::npos)
        << cfg;
}

// Each operation that reads the keep file, with a file that has an error.
struct RefusingOperation {
    const char* name;
    OperationStatus (*run)();
    const char* firstFile;  // the file it would create first
};

// These lambdas capture nothing, which is what lets them convert to the plain function pointer in
// run.
const RefusingOperation REFUSING[] = {
    {"Template", [] { return GenerateConfigTemplate("t.cfg"); }, "t.cfg"},
    {"Report", [] { return CreateUsageReport("usage.txt"); }, "usage.txt"},
    {"Delete", [] { return DeleteUnusedFiles(); }, "zorvalith.log"},
};

class KeepErrorTest : public ModFixture, public ::testing::WithParamInterface<RefusingOperation> {};

void PrintTo(const RefusingOperation& op, std::ostream* out) { *out << op.name; }

TEST_P(KeepErrorTest, KeepFileWithErrorsRunsNothing) {
    dir.WriteFile("Textures\\a.dds", "t");
    dir.WriteFile(GetParam().firstFile, "earlier");
    dir.WriteFile("zorvalith.keep", "Textures\\a.dds\nMusic\\x.wav\n");
    const auto before = dir.Snapshot();

    EXPECT_EQ(GetParam().run(), OperationStatus::Refused);

    EXPECT_EQ(dir.Snapshot(), before);
    EXPECT_EQ(ui.lines, (std::vector<std::string>{
                            "ERROR: Pattern Music\\x.wav names no resource folder in the zorvalith.keep, line 2",
                            "Failed to load keep file. Please, fix errors above."}));
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepErrorTest, ::testing::ValuesIn(REFUSING),
                         [](const auto& test) { return std::string(test.param.name); });

// A pattern that keeps no file (a file renamed or removed since the line was written) is named
// once by each command that reads the keep file; a pattern that keeps one is not.
class IdleKeepPatternTest : public ModFixture, public ::testing::WithParamInterface<RefusingOperation> {};

TEST_P(IdleKeepPatternTest, IsNamedOnceWithItsLine) {
    dir.WriteFile("Textures/a.dds", "t");
    dir.WriteFile("zorvalith.keep", "Textures\\a.dds\n; scripts\nMeshes\\DU\\gone.nif\nTextures\\**\n");

    EXPECT_EQ(GetParam().run(), OperationStatus::Completed);

    std::vector<std::string> warnings;
    for (const std::string& line : ui.lines)
        if (line.find("keeps no file") != std::string::npos) warnings.push_back(line);
    EXPECT_EQ(warnings, std::vector<std::string>{
                            "WARNING! Pattern Meshes\\DU\\gone.nif keeps no file in the zorvalith.keep, line 3"});
    EXPECT_EQ(dir.ReadFile("Textures/a.dds"), "t");
}

INSTANTIATE_TEST_SUITE_P(Cases, IdleKeepPatternTest, ::testing::ValuesIn(REFUSING),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace zv::test
