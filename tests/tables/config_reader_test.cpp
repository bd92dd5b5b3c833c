/*
 * Loads small rename files from a temporary folder and checks the three things a load leaves
 * behind: the entries in the global table Cfg, the error lines shown in the user interface, and
 * the text in the log. ConfigReaderTest::Load writes the file, runs LoadConfigFile while the log
 * is open and reads the log back; Entries copies the table for comparison. Tables of cases cover
 * files that load, files whose errors are listed while reading goes on, and names that leave their
 * folder. Errors that end the process are tested apart, as is the splitting of a line by
 * ReadToken.
 */
#include "tables/config_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "log/message_log.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "tables/cfg_table.h"
#include "tables/tables.h"
#include "support/low_limits.h"

namespace zv {
namespace {

using Lines = std::vector<std::string>;

// What one entry of the rename table should hold after a load.
struct Expected {
    // Together with the names this follows the table's order: icons, then meshes, then textures,
    // each sorted by original name.
    ResourceKind kind;
    std::string original;
    std::string newName;
    // Length of the original name through its last dot when it ends in .dds, else 0:
    // "sub\rock.dds" gives 9, "x.tga" gives 0.
    std::int32_t stem;
};

// The list line that an error of the test file gives.
std::string Error(const std::string& text, unsigned line) {
    return "ERROR: " + text + " in the test.cfg, line " + std::to_string(line);
}

// The folder comes first among the members, so it is already the current directory when the others
// are built and outlives them, as members are destroyed in reverse order.
class ConfigReaderTest : public ::testing::Test {
protected:
    // Writes the file, loads it with the log current, and keeps the result and the log's text.
    bool Load(const std::string& text, const std::string& name = "test.cfg") {
        // The name is relative to the folder, which is also the current directory, so
        // LoadConfigFile finds the file by the bare name that the messages repeat.
        dir.WriteFile(name, text);
        // EXPECT rather than ASSERT, because an ASSERT can only be used in a function that returns
        // void.
        EXPECT_TRUE(OpenCurrentFile(LOG_FILE_NAME));
        const bool ok = LoadConfigFile(name);
        // The log is closed before it is read back, so that its whole text is in the file.
        CloseCurrentFile();
        log = dir.ReadFile(LOG_FILE_NAME);
        return ok;
    }

    // The entries of the table, in table order.
    static std::vector<Expected> Entries() {
        // The names are copied into strings, so the result stays valid when a later load refills
        // the table.
        std::vector<Expected> entries;
        for (std::uint32_t i = 0; i < Cfg.count; ++i) {
            const CfgEntry& e = Cfg.entries[i];
            entries.push_back({e.kind, e.originalName, e.newName, e.stemLength});
        }
        return entries;
    }

    test::TempDir dir;
    TablesLifetime tables;
    test::RecordingUi ui;
    // Declared after ui, which it refers to, and so destroyed before it.
    test::UiScope uiScope{ui};
    std::string log;
};

// EXPECT_EQ on vectors of entries needs this; it compares the names byte for byte, so a change of
// case in a stored name shows up.
bool operator==(const Expected& a, const Expected& b) {
    return a.kind == b.kind && a.original == b.original && a.newName == b.newName && a.stem == b.stem;
}

// GoogleTest finds this by its name and argument type and prints entries readably when a
// comparison fails.
void PrintTo(const Expected& e, std::ostream* os) {
    *os << "{" << e.kind << ", " << e.original << " -> " << e.newName << ", stem " << e.stem << "}";
}

// The small valid file, with either line end.
class ValidFileTest : public ConfigReaderTest, public ::testing::WithParamInterface<const char*> {};

// The sections stand in the file in another order than in the table, so the expected list also
// proves the sorting. The file covers a comment line, a comment after two names, a blank line,
// quoted names with blanks and section names in different case. The unquoted new name loses its
// "Textures\" prefix.
TEST_P(ValidFileTest, LoadsEveryRenameLineSortedAndSaysSo) {
    const std::string eol = GetParam();
    const std::string text = "; renames for the new layout" + eol +
                             "[Textures]" + eol +
                             "sub\\rock.dds   Textures\\stone\\rock01.dds   ; moved" + eol +
                             "\"old wall.dds\"  \"new wall.dds\"" + eol +
                             eol +
                             "[meshes]" + eol +
                             "furniture\\chair.nif  furn\\chair_a.nif" + eol +
                             "[Icons]" + eol +
                             "x.tga y.tga" + eol;
    ASSERT_TRUE(Load(text));
    EXPECT_EQ(Entries(), (std::vector<Expected>{{KIND_ICONS, "x.tga", "y.tga", 0},
                                                {KIND_MESHES, "furniture\\chair.nif", "furn\\chair_a.nif", 0},
                                                {KIND_TEXTURES, "old wall.dds", "new wall.dds", 9},
                                                {KIND_TEXTURES, "sub\\rock.dds", "stone\\rock01.dds", 9}}));
    // A fresh load leaves both counters of each entry at zero.
    for (std::uint32_t i = 0; i < Cfg.count; ++i) {
        EXPECT_EQ(Cfg.entries[i].renamedCount, 0u);
        EXPECT_EQ(Cfg.entries[i].refCount, 0u);
    }
    EXPECT_EQ(log, "Loaded 4 entries from test.cfg\r\n\r\n");
    EXPECT_TRUE(ui.lines.empty());
}

// Test names may hold only letters, digits and underscores, so the line end is named by its first
// character instead of being used itself.
INSTANTIATE_TEST_SUITE_P(LineEnds, ValidFileTest, ::testing::Values("\n", "\r\n"),
                         [](const auto& p) { return std::string(p.param[0] == '\r' ? "CrLf" : "Lf"); });

// A file that loads, and the entries it gives in table order.
struct AcceptedCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* title;
    std::string text;
    std::vector<Expected> entries;
};

class AcceptedFileTest : public ConfigReaderTest, public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(AcceptedFileTest, LoadsWithoutErrors) {
    const AcceptedCase& c = GetParam();
    // Prints the listed errors when a load that should succeed fails.
    ASSERT_TRUE(Load(c.text)) << ::testing::PrintToString(ui.lines);
    EXPECT_TRUE(ui.lines.empty());
    EXPECT_EQ(Entries(), c.entries);
    // With no line refused, the number in the log equals the number of expected entries.
    EXPECT_EQ(log, "Loaded " + std::to_string(c.entries.size()) + " entries from test.cfg\r\n\r\n");
}

// The longest names that still fit: 31 characters for a changed new name in meshes and icons, 99
// for names in textures.
const std::string N31(31, 'm');
const std::string N99(99, 't');

// Only an unquoted new name in the textures section loses its "Textures\" prefix; an original
// keeps it, hence the stem of 11 for "Textures\a.dds". Names are the same only when equal in case
// too, but slashes are turned first, so "sub/k" and "sub\k" count as unchanged. A section header
// must stand alone on its line, or it is read as a name. In the last case "; " and 996 dashes fill
// one read of 998 characters, and the rest arrives as a line of its own.
INSTANTIATE_TEST_SUITE_P(
    Files, AcceptedFileTest,
    ::testing::Values(
        AcceptedCase{"Empty", "", {}},
        AcceptedCase{"OnlyCommentsAndHeaders", "; nothing\n[Icons]\n  ; still nothing\n[TEXTURES]  ; a comment\n", {}},
        AcceptedCase{"OriginalPrefixKept", "[Textures]\nTextures\\a.dds b.dds\n",
                     {{KIND_TEXTURES, "Textures\\a.dds", "b.dds", 11}}},
        AcceptedCase{"UnquotedNewPrefixDropped", "[Textures]\na.dds Textures\\b.dds\n",
                     {{KIND_TEXTURES, "a.dds", "b.dds", 2}}},
        AcceptedCase{"PrefixAnyCase", "[Textures]\na.dds tEXTURES\\s\\b.dds\n",
                     {{KIND_TEXTURES, "a.dds", "s\\b.dds", 2}}},
        AcceptedCase{"QuotedNewPrefixKept", "[Textures]\na.dds \"Textures\\b.dds\"\n",
                     {{KIND_TEXTURES, "a.dds", "Textures\\b.dds", 2}}},
        AcceptedCase{"PrefixOnlyInTextures", "[Icons]\na.dds Textures\\b.dds\n",
                     {{KIND_ICONS, "a.dds", "Textures\\b.dds", 2}}},
        AcceptedCase{"ThirtyOneInMeshes", "[Meshes]\na.nif " + N31 + "\n", {{KIND_MESHES, "a.nif", N31, 0}}},
        AcceptedCase{"ThirtyOneInIcons", "[Icons]\na.tga " + N31 + "\n", {{KIND_ICONS, "a.tga", N31, 0}}},
        AcceptedCase{"NinetyNineInTextures", "[Textures]\n" + N99 + " " + N99 + "\n",
                     {{KIND_TEXTURES, N99, N99, 0}}},
        AcceptedCase{"QuotedNamesTouching", "[Icons]\n\"a b.tga\"\"c;d.tga\"\n", {{KIND_ICONS, "a b.tga", "c;d.tga", 0}}},
        AcceptedCase{"TabsBetweenNames", "[Icons]\n\ta.tga\t\tb.tga\t\n", {{KIND_ICONS, "a.tga", "b.tga", 0}}},
        AcceptedCase{"UnclosedQuoteRunsToTheEnd", "[Icons]\na.tga \"b c.tga  \n", {{KIND_ICONS, "a.tga", "b c.tga  ", 0}}},
        // A name that stays as it is needs no room in a game's name field.
        AcceptedCase{"ThirtyTwoKeptInMeshes", "[Meshes]\n" + std::string(32, 'k') + " " + std::string(32, 'k') + "\n",
                     {{KIND_MESHES, std::string(32, 'k'), std::string(32, 'k'), 0}}},
        AcceptedCase{"ThirtyTwoKeptInIconsWithSlashes",
                     "[Icons]\nsub/" + std::string(32, 'k') + " sub\\" + std::string(32, 'k') + "\n",
                     {{KIND_ICONS, "sub\\" + std::string(32, 'k'), "sub\\" + std::string(32, 'k'), 0}}},
        AcceptedCase{"SameNamesAccepted", "[Icons]\na.tga a.tga\nb.tga b.tga\n",
                     {{KIND_ICONS, "a.tga", "a.tga", 0}, {KIND_ICONS, "b.tga", "b.tga", 0}}},
        AcceptedCase{"SameNamesInOtherSections", "[Icons]\na.dds b.dds\n[Textures]\na.dds b.dds\n",
                     {{KIND_ICONS, "a.dds", "b.dds", 2}, {KIND_TEXTURES, "a.dds", "b.dds", 2}}},
        AcceptedCase{"StemTwinsAccepted", "[Textures]\na.tga c.tga\na.dds b.dds\n",
                     {{KIND_TEXTURES, "a.dds", "b.dds", 2}, {KIND_TEXTURES, "a.tga", "c.tga", 0}}},
        AcceptedCase{"RepeatedSectionCollects", "[Icons]\nb.tga x.tga\n[Meshes]\nm.nif n.nif\n[icons]\na.tga y.tga\n",
                     {{KIND_ICONS, "a.tga", "y.tga", 0}, {KIND_ICONS, "b.tga", "x.tga", 0},
                      {KIND_MESHES, "m.nif", "n.nif", 0}}},
        AcceptedCase{"ForwardSlashesAndHighBytes", "[Meshes]\nsub/a.nif sub\\\xe9t\xe9.nif\n",
                     {{KIND_MESHES, "sub\\a.nif", "sub\\\xe9t\xe9.nif", 0}}},
        AcceptedCase{"HeaderFollowedByANameIsARenameLine", "[Icons]\n[Meshes] m.tga\n",
                     {{KIND_ICONS, "[Meshes]", "m.tga", 0}}},
        AcceptedCase{"LongCommentOverflowsIntoALine",
                     "[Icons]\n; " + std::string(996, '-') + "a.tga b.tga\n",
                     {{KIND_ICONS, "a.tga", "b.tga", 0}}}),
    [](const ::testing::TestParamInfo<AcceptedCase>& p) { return std::string(p.param.title); });

// A file with errors: the list lines it gives, and how many entries are still appended.
struct RefusedCase {
    const char* title;
    std::string text;
    // The lines in the order of the file, each given in full.
    Lines list;
    // A line refused for its own names adds no entry. One that clashes with an earlier entry is
    // listed but appended all the same, so "DuplicateOriginal" leaves 2.
    std::uint32_t appended;
};

class RefusedFileTest : public ConfigReaderTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFileTest, ListsEveryErrorAndFails) {
    const RefusedCase& c = GetParam();
    EXPECT_FALSE(Load(c.text));
    // Compares the whole list, so an extra, missing or reordered error fails the test.
    EXPECT_EQ(ui.lines, c.list);
    EXPECT_EQ(Cfg.count, c.appended);
    EXPECT_EQ(log, "");  // no success line
}

// One character over each limit that N31 and N99 just meet.
const std::string N32(32, 'm');
const std::string N100(100, 't');

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFileTest,
    ::testing::Values(
        RefusedCase{"EmptyQuotedOriginal", "[Icons]\n\"\" b.tga\n", {Error("Missing filenames", 2)}, 0},
        // A NUL is found first on every line, comments and blank ones too, and the line skipped.
        RefusedCase{"NulCharacters", std::string("[Icons]\na.tga b.tga\0 ; x\n; note\0\n\0\nc.tga d.tga\n", 47),
                    {Error("NUL character", 2), Error("NUL character", 3), Error("NUL character", 4)}, 1},
        RefusedCase{"NulInAHeader", std::string("[Ic\0ons]\na.tga b.tga\n", 21),
                    {Error("NUL character", 1), "ERROR: Section has not been defined in the test.cfg prior to line 2"}, 0},
        RefusedCase{"OneName", "[Icons]\na.tga\n", {Error("Missing new filename", 2)}, 0},
        RefusedCase{"OneNameAndComment", "[Icons]\na.tga   ; b.tga\n", {Error("Missing new filename", 2)}, 0},
        RefusedCase{"EmptyQuotedNew", "[Icons]\na.tga \"\"\n", {Error("Missing new filename", 2)}, 0},
        RefusedCase{"OnlyThePrefix", "[Textures]\na.dds Textures\\\n", {Error("Missing new filename", 2)}, 0},
        RefusedCase{"ThreeNames", "[Icons]\na b c\n", {"ERROR: Unrecognized part (c) in the test.cfg, line 2"}, 0},
        RefusedCase{"ThreeNamesAndMore", "[Icons]\na b \"c d\" e ; f\n",
                    {"ERROR: Unrecognized part (\"c d\" e) in the test.cfg, line 2"}, 0},
        RefusedCase{"ThirtyTwoInMeshes", "[Meshes]\na.nif " + N32 + "\n",
                    {Error("New filename must contain LESS than 32 characters", 2)}, 0},
        RefusedCase{"ThirtyTwoInIcons", "[Icons]\na.tga " + N32 + "\n",
                    {Error("New filename must contain LESS than 32 characters", 2)}, 0},
        RefusedCase{"ThirtyTwoChangedOnlyInCase", "[Meshes]\n" + N32 + " " + std::string(32, 'M') + "\n",
                    {Error("New filename must contain LESS than 32 characters", 2)}, 0},
        RefusedCase{"LongOriginalInMeshesIsFine", "[Meshes]\n" + std::string(40, 'o') + " " + N32 + "\n",
                    {Error("New filename must contain LESS than 32 characters", 2)}, 0},
        RefusedCase{"OriginalOver99", "[Textures]\n" + N100 + " b.dds\n",
                    {Error("Filename is too long (more than 99 characters)", 2)}, 0},
        RefusedCase{"NewOver99", "[Textures]\na.dds " + N100 + "\n",
                    {Error("Filename is too long (more than 99 characters)", 2)}, 0},
        RefusedCase{"ShortLimitComesFirst", "[Meshes]\na.nif " + N100 + "\n",
                    {Error("New filename must contain LESS than 32 characters", 2)}, 0},
        RefusedCase{"TooLongComesBeforeLeaving", "[Textures]\n..\\" + N99 + " b.dds\n",
                    {Error("Filename is too long (more than 99 characters)", 2)}, 0},
        RefusedCase{"PrefixDroppedBeforeTheFolderCheck", "[Textures]\na.dds Textures\\..\\x.dds\n",
                    {Error("Filename ..\\x.dds leaves its folder", 2)}, 0},
        RefusedCase{"HeaderWithBlanksIsARenameLine", "[Icons]\n[ Meshes ]\n",
                    {"ERROR: Unrecognized part (]) in the test.cfg, line 2"}, 0},
        RefusedCase{"DuplicateOriginal", "[Icons]\na.tga b.tga\nA.TGA c.tga\n",
                    {Error("Duplicate original filename A.TGA", 3)}, 2},
        RefusedCase{"DuplicateNew", "[Icons]\na.tga c.tga\nb.tga C.tga\n", {Error("Duplicate new filename C.tga", 3)}, 2},
        RefusedCase{"ChainListedWhenRenamedAwayFirst", "[Textures]\na.dds b.dds\nb.dds c.dds\n",
                    {Error("Original name b.dds has already been used as a new name", 3)}, 2},
        RefusedCase{"FirstTestOfAnEntryWins", "[Icons]\na.tga a.tga\na.tga a.tga\n",
                    {Error("Duplicate original filename a.tga", 3)}, 2},
        RefusedCase{"FirstClashingEntryWins", "[Icons]\nx.tga c.tga\na.tga y.tga\na.tga c.tga\n",
                    {Error("Duplicate new filename c.tga", 4)}, 3},
        RefusedCase{"StemPlaysNoPartInDuplicates", "[Textures]\na.dds b.dds\na.tga b.tga\na.dds c.dds\n",
                    {Error("Duplicate original filename a.dds", 4)}, 3},
        RefusedCase{"SectionErrorOnce", "a b\nc d\n\n[Icons]\ne f\n",
                    {"ERROR: Section has not been defined in the test.cfg prior to line 1"}, 1},
        RefusedCase{"MissingNameBeforeSectionError", "a\nb c\nd e\n[Icons]\nf g\n",
                    {Error("Missing new filename", 1),
                     "ERROR: Section has not been defined in the test.cfg prior to line 2"},
                    1},
        RefusedCase{"TwoErrorsInLineOrder", "[Icons]\n; c\na b\nc d e\n[Meshes]\nm.nif n.nif\nx.nif\n",
                    {"ERROR: Unrecognized part (e) in the test.cfg, line 4", Error("Missing new filename", 7)}, 2},
        RefusedCase{"LinesCountedAcrossPieces", "[Icons]\n; " + std::string(996, '-') + "a b c\nx\n",
                    {"ERROR: Unrecognized part (c) in the test.cfg, line 3", Error("Missing new filename", 4)}, 0},
        RefusedCase{"LineEndAfterAFullPieceIsALine", "[Icons]\n; " + std::string(996, '-') + "\nx\n",
                    {Error("Missing new filename", 4)}, 0},
        RefusedCase{"CrLfLinesCounted", "[Icons]\r\n\r\na\r\n", {Error("Missing new filename", 3)}, 0}),
    [](const ::testing::TestParamInfo<RefusedCase>& p) { return std::string(p.param.title); });

// Names that would reach outside their folder, as original or as new name.
class LeavingNameTest : public ConfigReaderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LeavingNameTest, IsRefusedAsOriginalAndAsNewName) {
    const std::string bad = GetParam();
    EXPECT_FALSE(Load("[Textures]\n\"" + bad + "\" b.dds\nc.dds \"" + bad + "\"\nd.dds e.dds\n"));
    EXPECT_EQ(ui.lines, (Lines{Error("Filename " + bad + " leaves its folder", 2),
                               Error("Filename " + bad + " leaves its folder", 3)}));
    EXPECT_EQ(Cfg.count, 1u);
}

// Refused are parts that are "." or "..", a slash in front, an empty part in the middle or at the
// end, and a colon, whether it follows a drive letter or names a stream.
INSTANTIATE_TEST_SUITE_P(Names, LeavingNameTest,
                         ::testing::Values("..\\..\\x.dds", "sub\\..\\x.dds", "sub/../x.dds", ".\\x.dds", "..",
                                           "\\x.dds", "/x.dds", "sub\\\\x.dds", "sub//x.dds", "sub\\", "c:x.dds",
                                           "x.dds:stream"));

// Dots are refused only when they make up a whole part of the path; "...x.dds", "a..b.dds" and
// ".hidden" merely contain them.
TEST_F(ConfigReaderTest, NamesWithDotsThatStayInsideAreAccepted) {
    EXPECT_TRUE(Load("[Textures]\n...x.dds a..b.dds\n.hidden\\x.dds sub.d\\x..dds\n"));
    EXPECT_EQ(Cfg.count, 2u);
}

TEST_F(ConfigReaderTest, ForwardSlashesAreStoredAsBackslashes) {
    ASSERT_TRUE(Load("[Textures]\nold/a.dds new/sub/b.dds\n"));
    ASSERT_EQ(Cfg.count, 1u);
    EXPECT_STREQ(Cfg.entries[0].originalName, "old\\a.dds");
    EXPECT_STREQ(Cfg.entries[0].newName, "new\\sub\\b.dds");
    // One file however it is spelled: the second line names it again.
    EXPECT_FALSE(Load("[Meshes]\na/b.nif c.nif\na\\B.nif d.nif\n"));
    // Duplicates are sought after the slashes are turned and without regard to case, so "a\B.nif"
    // repeats "a/b.nif".
    EXPECT_THAT(ui.lines, ::testing::Contains(::testing::HasSubstr("Duplicate original filename a\\B.nif")));
}

// Had the first file's entries stayed, "c.tga" would be a duplicate original and the second load
// would fail. The log holds only the second load's line because Load opens it anew each time.
TEST_F(ConfigReaderTest, EachLoadStartsFromAnEmptyTable) {
    ASSERT_TRUE(Load("[Icons]\na.tga b.tga\nc.tga d.tga\n"));
    ASSERT_TRUE(Load("[Icons]\nc.tga e.tga\n", "second.cfg"));
    EXPECT_EQ(Entries(), (std::vector<Expected>{{KIND_ICONS, "c.tga", "e.tga", 0}}));
    EXPECT_EQ(log, "Loaded 1 entries from second.cfg\r\n\r\n");
}

// The line with "q.tga" alone is refused, and the three good entries around it are still put in
// table order.
TEST_F(ConfigReaderTest, FailedLoadIsStillSorted) {
    EXPECT_FALSE(Load("[Textures]\nz.dds y.dds\nb.dds x.dds\n[Icons]\nq.tga\nm.tga n.tga\n"));
    EXPECT_EQ(Entries(), (std::vector<Expected>{{KIND_ICONS, "m.tga", "n.tga", 0},
                                                {KIND_TEXTURES, "b.dds", "x.dds", 2},
                                                {KIND_TEXTURES, "z.dds", "y.dds", 2}}));
}

TEST_F(ConfigReaderTest, FullTableOfDistinctNamesLoads) {
    // In force until the end of the test, so it has to stand before the load; TEST_CONFIG is the
    // number of entries the table then holds.
    const test::LowLimits limits;
    std::string text = "[Icons]\n";
    // Gives lines such as "i7.tga n7.tga". Originals begin with "i" and new names with "n", so no
    // two entries clash and no name is used on both sides.
    for (std::uint32_t i = 0; i < test::TEST_CONFIG; ++i) text += std::string("i").append(std::to_string(i)).append(".tga n").append(std::to_string(i)).append(".tga\n");
    ASSERT_TRUE(Load(text));
    EXPECT_EQ(Cfg.count, test::TEST_CONFIG);
    // The number is written out, so this line must change together with TEST_CONFIG.
    EXPECT_EQ(log, "Loaded 50000 entries from test.cfg\r\n\r\n");
}

TEST_F(ConfigReaderTest, NameChecksComeBeforeTheCapacityCheck) {
    const test::LowLimits limits;
    std::string text = "[Icons]\n";
    for (std::uint32_t i = 0; i < test::TEST_CONFIG; ++i)
        text += std::string("i").append(std::to_string(i)).append(".tga n").append(std::to_string(i)).append(".tga\n");
    // A full table: each of these lines is refused for its names, none ends the process.
    text += "z.tga " + N32 + "\n" + N100 + " z.tga\n" + "..\\z.tga y.tga\n";
    EXPECT_FALSE(Load(text));
    const unsigned first = test::TEST_CONFIG + 2;
    EXPECT_EQ(ui.lines, (Lines{Error("New filename must contain LESS than 32 characters", first),
                               Error("Filename is too long (more than 99 characters)", first + 1),
                               Error("Filename ..\\z.tga leaves its folder", first + 2)}));
    // The refused lines add nothing, so the full table stays exactly at its capacity.
    EXPECT_EQ(Cfg.count, test::TEST_CONFIG);
}

// Fatal errors end the process; the message then goes to the error stream (no dialog here).
class ConfigReaderDeathTest : public ::testing::Test {
protected:
    // In this style GoogleTest starts the test program again for the child, which runs the test
    // from its beginning; the fixture and the file written before EXPECT_EXIT are therefore made
    // again there.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    test::TempDir dir;
    TablesLifetime tables;
};

// The original "b.dds" comes first and "B.DDS" then takes it as a new name, ignoring case, which
// ends the process. The same chain in the other order, "a.dds b.dds" before "b.dds c.dds", is only
// listed as an error.
TEST_F(ConfigReaderDeathTest, ChainRefusedWhenRenamedIntoFirst) {
    dir.WriteFile("test.cfg", "[Textures]\nb.dds c.dds\na.dds B.DDS\n");
    // The expected text is a regular expression sought in the error stream, so its dots match any
    // character.
    EXPECT_EXIT(LoadConfigFile("test.cfg"), ::testing::ExitedWithCode(1),
                "New name B.DDS has already been used as original in the test.cfg, line 3");
}

TEST_F(ConfigReaderDeathTest, FatalClashAfterListedErrorsStillEnds) {
    dir.WriteFile("test.cfg", "[Icons]\na.tga\nb.tga c.tga\nd.tga b.tga\n");
    EXPECT_EXIT(LoadConfigFile("test.cfg"), ::testing::ExitedWithCode(1),
                "New name b.tga has already been used as original in the test.cfg, line 4");
}

TEST_F(ConfigReaderDeathTest, MissingFileIsFatal) {
    EXPECT_EXIT(LoadConfigFile("missing.cfg"), ::testing::ExitedWithCode(1), "Cannot open file missing.cfg");
}

// The loop runs through TEST_CONFIG itself and so writes one line more than the table holds. Each
// name is renamed to itself, which is accepted, so the capacity is the only thing that can fail.
TEST_F(ConfigReaderDeathTest, OneEntryOverTheCapacityIsFatal) {
    const test::LowLimits limits;
    std::string text = "[Icons]\n";
    for (std::uint32_t i = 0; i <= test::TEST_CONFIG; ++i) text += std::string("i").append(std::to_string(i)).append(".tga i").append(std::to_string(i)).append(".tga\n");
    dir.WriteFile("big.cfg", text);
    EXPECT_EXIT(LoadConfigFile("big.cfg"), ::testing::ExitedWithCode(1), "BUG!!! CFG array is too small to handle big.cfg");
}

struct TokenCase {
    const char* line;
    const char* name;
    const char* rest;  // what follows the returned position
};

// An unquoted name ends at a blank or tab, and a quote inside it is an ordinary character: a"b c"
// gives a"b. A quoted name ends at its closing quote, even with text touching it, or at the end of
// the line when none follows. Leading blanks are not skipped: " x" gives an empty name and the
// position does not move.
TEST(ReadToken, ReadsOneNameAndStopsAfterIt) {
    const TokenCase cases[] = {
        {"abc def", "abc", " def"},
        {"abc", "abc", ""},
        {"a\tb", "a", "\tb"},
        {"\"a b\" c", "a b", " c"},
        {"\"a b\"c", "a b", "c"},
        {"\"a;b", "a;b", ""},
        {"\"\"x", "", "x"},
        {"a\"b c\"", "a\"b", " c\""},
        {" x", "", " x"},
        {"", "", ""},
    };
    for (const TokenCase& c : cases) {
        // A copy, because ReadToken is given a writable buffer here and the case holds a constant
        // literal.
        std::string line = c.line;
        // Filled beforehand, so that the cases with an empty name prove that it is overwritten.
        std::string name = "stale";
        const char* after = ReadToken(line.data(), &name);
        EXPECT_EQ(name, c.name) << c.line;
        EXPECT_STREQ(after, c.rest) << c.line;
        // With no string to fill, the call only steps over the name and must stop at the same
        // position; the pointers are comparable because both calls read the same buffer.
        EXPECT_EQ(ReadToken(line.data(), nullptr), after) << c.line;
    }
}

}  // namespace
}  // namespace zv
