/*
 * Checks how the resource names in a plugin's records are matched to the rename table, listed as
 * reference rows, and replaced by their new names. The fixture fills the global tables Cfg and
 * Xref and works on a plugin in a temporary folder; tests then collect references, update the
 * plugin, or plan an update and write it later. Cfg has to be sorted after entries are added and
 * before names are looked up. Results are judged by the table rows and counts, the exact log text,
 * and the plugin read back from disk.
 */
#include "references/plugin_refs.h"

#include <cstring>
#include <filesystem>
#include <map>

#include <ostream>

#include <gtest/gtest.h>

#include "log/message_log.h"
#include "plugins/plugin_file.h"
#include "plugins/plugin_test_util.h"
#include "support/rename_rewrites.h"
#include "support/format_error_text.h"
#include "support/low_limits.h"
#include "support/recording_ui.h"
#include "tables/cfg_table.h"
#include "tables/tables.h"
#include "tables/xref_table.h"

namespace zv {
namespace {

using test::AsString;
using test::BuildPlugin;
using test::Literal;
using test::PLUGINS;
using test::TempDir;
using test::TestRecord;
using test::Zstring;

// 2 + 25 + 4 characters, or 32 bytes with the closing zero: the longest name that an update still
// writes.
const std::string NEW31 = std::string("n\\") + std::string(25, 'x') + ".nif";  // 31 characters
// One character more than NEW31, which makes it the shortest name that an update refuses.
const std::string NEW32 = std::string("n\\") + std::string(26, 'x') + ".nif";  // 32 characters

// Adds a rename table entry; call SortCfgTable afterwards.
void AddEntry(ResourceKind kind, const std::string& original, const std::string& newName, std::uint32_t renamed = 1) {
    // A renamed count of 0 stands for an entry whose file was not renamed, which makes the updater
    // log a warning.
    Cfg.entries[AppendCfgEntry(kind, original, newName)].renamedCount = renamed;
}

// The reference count of the entry (kind, name).
std::uint32_t RefCount(ResourceKind kind, const std::string& name) {
    const std::uint32_t index = FindCfgEntry(kind, name.c_str());
    // An index at or past Cfg.count means that the name was not found. The odd value then makes
    // the comparison in the test fail visibly, where 0 could pass for an unused entry.
    return index < Cfg.count ? Cfg.entries[index].refCount : 0xDEADu;
}

// The row text for a record of plugin a.esp.
std::string Row(const std::string& type, const std::string& name) {
    // The file name is padded to 32 columns, 5 + 27 for a.esp, and two blanks follow. With an
    // empty record name the row ends in the blank after the type.
    return "a.esp" + std::string(27, ' ') + "  " + type + " " + name;
}

// The log text with its CR LF line ends.
std::string Crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A mod folder with tables: meshes, icons and textures in the rename table.
class PluginRefs : public ::testing::Test {
protected:
    // The original names differ across all kinds, which ExpectRows needs because it counts by name
    // alone. The entry q_4_2.dds can be reached only through a tag that gives the size 4 by 2, and
    // b.mp3 serves names written as wav.
    void SetUp() override {
        AddEntry(KIND_MESHES, "m\\a.nif", "n\\a.nif");
        AddEntry(KIND_MESHES, "m\\b.nif", "n\\b.nif");
        AddEntry(KIND_ICONS, "i\\a.dds", "j\\a.dds");
        AddEntry(KIND_TEXTURES, "t\\a.dds", "u\\a.dds");
        AddEntry(KIND_TEXTURES, "t\\b.dds", "u\\b.dds");
        AddEntry(KIND_BOOKART, "du\\p.dds", "dv\\p.dds");
        AddEntry(KIND_BOOKART, "du\\q_4_2.dds", "dv\\q_4_2.dds");
        AddEntry(KIND_SOUND, "fx\\a.wav", "fy\\a.wav");
        AddEntry(KIND_SOUND, "fx\\b.mp3", "fy\\b.mp3");
        // Sorting once after the last entry is enough. Tests that add entries of their own have to
        // sort again.
        SortCfgTable();
    }

    // Writes Plugins/a.esp and returns its bytes.
    std::string Write(const std::vector<TestRecord>& records) {
        // The bytes go back to the caller as a string, so that a test can later show that the file
        // was left alone or changed.
        const std::vector<std::uint8_t> bytes = BuildPlugin(records);
        dir.WriteFile("Plugins/a.esp", bytes);
        return AsString(bytes);
    }

    // Runs the updater with the log open and returns the log.
    std::string Update() {
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a string.
        EXPECT_TRUE(OpenCurrentFile(LOG_FILE_NAME));
        test::UpdatePlugin(PLUGINS, "a.esp");
        // The log is closed before it is read, so that buffered text has reached the file.
        EXPECT_TRUE(CloseCurrentFile());
        return dir.ReadFile(LOG_FILE_NAME);
    }

    // The plugin as it is on disk now.
    std::unique_ptr<PluginFile> Reread() {
        // Parses the file afresh, so checks see what was saved and not a model still in memory.
        // Records and subrecords belong to the returned object, which must outlive pointers to
        // them.
        auto plugin = std::make_unique<PluginFile>(PLUGINS, "a.esp");
        plugin->ReadAllObjects();
        return plugin;
    }

    TempDir dir;
    // Declared after dir, so the tables are torn down while the folder still exists. GoogleTest
    // builds a new fixture for each test, and both members are ready when SetUp runs.
    TablesLifetime tables;
};

// One expected reference row. The entry must be spelled as in SetUp, case included, because
// ExpectRows uses it as the key of its counts.
struct Expected {
    ResourceKind kind;
    const char* entry;
    std::string row;
};

struct CollectCase {
    const char* name;
    std::vector<TestRecord> records;
    std::vector<Expected> rows;
};

// Names the case in test output.
void PrintTo(const CollectCase& c, std::ostream* os) { *os << c.name; }

// Rows follow the lookup steps and not the order in the record: mesh, icon, texture, then book art
// in text order. A step looks at the first subrecord of its type alone, so an unknown first MODL
// hides a known second one. DATA counts in LTEX, TNAM in BSGN, FNAM in SOUN and SNAM in INFO. The
// INFO row has no name because INAM is not NAME. In the sized book art case du/q.dds finds
// du\\q_4_2.dds with the size 4 by 2 and nothing without it, while t/a.dds falls through to the
// texture.
std::vector<CollectCase> CollectCases() {
    return {
        {"StepsInOrder",
         {TestRecord{"MISC", {{"NAME", Zstring("bowl")}, {"PTEX", Zstring("t\\a.dds")}, {"ITEX", Zstring("i\\a.dds")},
                              {"MODL", Zstring("m\\a.nif")}}}},
         {{KIND_MESHES, "m\\a.nif", Row("MISC", "bowl")},
          {KIND_ICONS, "i\\a.dds", Row("MISC", "bowl")},
          {KIND_TEXTURES, "t\\a.dds", Row("MISC", "bowl")}}},
        {"LtexDataAndBsgnTnam",
         {TestRecord{"LTEX", {{"NAME", Zstring("ground")}, {"DATA", Zstring("t\\a.dds")}}},
          TestRecord{"BSGN", {{"NAME", Zstring("sign")}, {"TNAM", Zstring("T\\B.DDS")}}}},
         {{KIND_TEXTURES, "t\\a.dds", Row("LTEX", "ground")}, {KIND_TEXTURES, "t\\b.dds", Row("BSGN", "sign")}}},
        {"DataAndTnamElsewhereIgnored",
         {TestRecord{"MISC", {{"DATA", Zstring("t\\a.dds")}, {"TNAM", Zstring("t\\a.dds")}}},
          TestRecord{"LTEX", {{"TNAM", Zstring("t\\a.dds")}}},
          TestRecord{"BSGN", {{"DATA", Zstring("t\\a.dds")}}}},
         {}},
        {"OnlyTheFirstOfAType",
         {TestRecord{"STAT", {{"NAME", Zstring("s")}, {"MODL", Zstring("unknown.nif")}, {"MODL", Zstring("m\\a.nif")}}},
          TestRecord{"STAT", {{"NAME", Zstring("t")}, {"MODL", Zstring("m\\b.nif")}, {"MODL", Zstring("m\\a.nif")}}}},
         {{KIND_MESHES, "m\\b.nif", Row("STAT", "t")}}},
        {"NoNameEndsInABlank",
         {TestRecord{"STAT", {{"MODL", Zstring("m\\a.nif")}}}},
         {{KIND_MESHES, "m\\a.nif", Row("STAT", "")}}},
        {"KindsDoNotMix",
         {TestRecord{"MISC", {{"NAME", Zstring("x")}, {"MODL", Zstring("t\\a.dds")}, {"ITEX", Zstring("m\\a.nif")}}}},
         {}},
        {"OneTextLookedUpAsEachKind",
         {TestRecord{"MISC", {{"NAME", Zstring("x")}, {"ITEX", Zstring("t\\a.dds")}, {"PTEX", Zstring("t\\a.dds")}}}},
         {{KIND_TEXTURES, "t\\a.dds", Row("MISC", "x")}}},
        {"OneRowPerRecord",
         {TestRecord{"MISC", {{"NAME", Zstring("a")}, {"MODL", Zstring("m\\a.nif")}}},
          TestRecord{"WEAP", {{"NAME", Zstring("b")}, {"MODL", Zstring("m\\a.nif")}}},
          TestRecord{"NPC_", {{"NAME", Zstring("c")}, {"MODL", Zstring("m\\a.nif")}}}},
         {{KIND_MESHES, "m\\a.nif", Row("MISC", "a")},
          {KIND_MESHES, "m\\a.nif", Row("WEAP", "b")},
          {KIND_MESHES, "m\\a.nif", Row("NPC_", "c")}}},
        {"BookArtAfterTheRecordsOtherNames",
         {TestRecord{"BOOK", {{"NAME", Zstring("plans")}, {"TEXT", "<IMG SRC=\"t/B.tga\"><img src=\"nothing.dds\">"
                                                                     "<IMG SRC=\"T\\a.dds\">"},
                              {"MODL", Zstring("m\\a.nif")}}}},
         {{KIND_MESHES, "m\\a.nif", Row("BOOK", "plans")},
          {KIND_TEXTURES, "t\\b.dds", Row("BOOK", "plans")},
          {KIND_TEXTURES, "t\\a.dds", Row("BOOK", "plans")}}},
        {"BookArtInBookArtFirstThenTexturesThenWithTheTagsSize",
         {TestRecord{"BOOK", {{"NAME", Zstring("b")},
                              {"TEXT", "<IMG SRC=\"du/p.tga\"><IMG SRC=\"du/q.dds\" WIDTH=\"4\" HEIGHT=\"2\">"
                                       "<IMG SRC=\"du/q.dds\"><IMG SRC=\"t/a.dds\" WIDTH=\"4\" HEIGHT=\"2\">"}}}},
         {{KIND_BOOKART, "du\\p.dds", Row("BOOK", "b")},
          {KIND_BOOKART, "du\\q_4_2.dds", Row("BOOK", "b")},
          {KIND_TEXTURES, "t\\a.dds", Row("BOOK", "b")}}},
        {"SoundsOfSounFnamAndInfoSnam",
         {TestRecord{"SOUN", {{"NAME", Zstring("s")}, {"FNAM", Zstring("fx\\a.wav")}}},
          TestRecord{"INFO", {{"INAM", Zstring("i")}, {"SNAM", Zstring("Fx/B.wav")}}}},
         {{KIND_SOUND, "fx\\a.wav", Row("SOUN", "s")}, {KIND_SOUND, "fx\\b.mp3", Row("INFO", "")}}},
        {"FnamAndSnamElsewhereIgnored",
         {TestRecord{"MISC", {{"NAME", Zstring("m")}, {"FNAM", Zstring("fx\\a.wav")}}},
          TestRecord{"SOUN", {{"NAME", Zstring("s")}, {"SNAM", Zstring("fx\\a.wav")}}},
          TestRecord{"INFO", {{"FNAM", Zstring("fx\\a.wav")}}}},
         {}},
        {"BookArtOnlyInTheFirstTextOfABook",
         {TestRecord{"BOOK", {{"NAME", Zstring("b")}, {"TEXT", "none"}, {"TEXT", "<IMG SRC=\"t\\a.dds\">"}}},
          TestRecord{"MISC", {{"NAME", Zstring("m")}, {"TEXT", "<IMG SRC=\"t\\a.dds\">"}}}},
         {}},
    };
}

class PluginCollect : public PluginRefs, public ::testing::WithParamInterface<CollectCase> {};

// The rows and counts that a case expects, as the table holds them after one collection.
void ExpectRows(const CollectCase& c) {
    // Ends this helper before rows are read by index; the calling test goes on.
    ASSERT_EQ(Xref.count, c.rows.size());
    std::map<std::string, std::uint32_t> counts;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        const Expected& want = c.rows[i];
        // The expected index is looked up now, because sorting decides where an entry stands.
        EXPECT_EQ(Xref.rows[i].entryIndex, FindCfgEntry(want.kind, want.entry)) << i;
        EXPECT_EQ(Xref.rows[i].sourceKind, KIND_PLUGINS);
        EXPECT_EQ(std::string(Xref.rows[i].text), want.row);
        ++counts[want.entry];
    }
    // Goes over the whole table, so an entry counted by mistake is caught too: a name without a
    // row gets a fresh 0 from the map.
    for (std::uint32_t i = 0; i < Cfg.count; ++i)
        EXPECT_EQ(Cfg.entries[i].refCount, counts[Cfg.entries[i].originalName]) << Cfg.entries[i].originalName;
}

TEST_P(PluginCollect, KeptNamesGiveTheSameRowsWithoutReadingThePluginAgain) {
    // Has to exist before the first collection, which fills it, and stay alive until the second
    // one, which is answered from it.
    const PluginNamesCache cache;
    Write(GetParam().records);
    CollectPluginReferences(PLUGINS, "a.esp");
    ExpectRows(GetParam());
    std::filesystem::remove(dir.path() / "Plugins" / "a.esp");
    // Rows and counts are cleared by hand because a collection adds to what is there; otherwise
    // the second check would see both runs together.
    Xref.count = 0;
    for (std::uint32_t i = 0; i < Cfg.count; ++i) Cfg.entries[i].refCount = 0;
    CollectPluginReferences(PLUGINS, "a.esp");  // the file is gone: only the kept names can answer
    ExpectRows(GetParam());
}

TEST_P(PluginCollect, AddsOneRowPerFoundName) {
    const std::string bytes = Write(GetParam().records);
    CollectPluginReferences(PLUGINS, "a.esp");
    ExpectRows(GetParam());
    // Collecting must not touch the disk: the folder still holds just the plugin with its original
    // bytes.
    EXPECT_EQ(dir.Snapshot(), test::OnlyPlugin(bytes));
}

INSTANTIATE_TEST_SUITE_P(Records, PluginCollect, ::testing::ValuesIn(CollectCases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PluginRefs, LongRowTextIsCutTo99) {
    // 64 characters, longer than the 32 columns of the name field, so the row gets no padding.
    const std::string fileName = std::string(60, 'p') + ".esp";
    dir.WriteFile("Plugins/" + fileName, BuildPlugin({TestRecord{"MISC", {{"NAME", Zstring(std::string(60, 'r'))}, {"MODL", Zstring("m\\a.nif")}}}}));
    CollectPluginReferences(PLUGINS, fileName);
    ASSERT_EQ(Xref.count, 1u);
    const std::string full = fileName + "  MISC " + std::string(60, 'r');
    // The full text is 64 + 7 + 60 = 131 characters. The cut at 99 leaves 28 of the 60 letters of
    // the record name.
    EXPECT_EQ(std::string(Xref.rows[0].text), full.substr(0, 99));
}

TEST_F(PluginRefs, FullReferenceTableEndsTheRun) {
    const test::LowLimits limits;
    Write({TestRecord{"MISC", {{"MODL", Zstring("m\\a.nif")}}}});
    // Puts the table at its limit without filling any rows, so that the first name found has no
    // room.
    Xref.count = test::TEST_XREF;
    // The exit happens in a child process, so the test program itself goes on.
    EXPECT_EXIT(CollectPluginReferences(PLUGINS, "a.esp"), ::testing::ExitedWithCode(1),
                Literal("Bug - XREF array is too small to handle data"));
}

TEST_F(PluginRefs, LookupBySubRecordNeedsASubRecord) {
    // Cfg.count is the answer for "not found", and a missing subrecord gives the same, so callers
    // need no null check of their own.
    EXPECT_EQ(FindCfgEntryBySubRecord(nullptr, KIND_MESHES), Cfg.count);
    // MODL has no closing zero and ITEX has bytes after its zero. The text ends at the zero or at
    // the end of the data, whichever comes first.
    Write({TestRecord{"MISC", {{"MODL", "m\\b.nif"}, {"ITEX", Zstring("i\\a.dds") + "junk"}}}});
    const auto plugin = Reread();
    // Record 0 is the TES3 header that BuildPlugin adds, so the records of a test start at 1.
    const PluginRecord& record = *plugin->records()[1];
    EXPECT_EQ(FindCfgEntryBySubRecord(record.FindSubRecord("MODL"), KIND_MESHES), FindCfgEntry(KIND_MESHES, "m\\b.nif"));
    EXPECT_EQ(FindCfgEntryBySubRecord(record.FindSubRecord("ITEX"), KIND_ICONS), FindCfgEntry(KIND_ICONS, "i\\a.dds"));
    // The same text is unknown under another kind, as kind and name together identify an entry.
    EXPECT_EQ(FindCfgEntryBySubRecord(record.FindSubRecord("ITEX"), KIND_TEXTURES), Cfg.count);
}

TEST_F(PluginRefs, UpdateWithoutKnownNamesWritesNothing) {
    std::vector<std::uint8_t> unknown = BuildPlugin({TestRecord{"MISC", {{"NAME", Zstring("x")}, {"MODL", Zstring("other.nif")}}}});
    unknown[test::BUILT_COUNT_OFFSET] = 77;  // a wrong count stays wrong: the file is not written
    // An empty file and one shorter than a record header have no records, so nothing to save.
    for (const std::vector<std::uint8_t>& bytes : {unknown, std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(10, 'T')}) {
        // Each round replaces the plugin, and the log is expected to hold that round's text alone.
        dir.WriteFile("Plugins/a.esp", bytes);
        CollectPluginReferences(PLUGINS, "a.esp");
        EXPECT_EQ(Xref.count, 0u) << bytes.size();
        EXPECT_EQ(Update(), Crlf("Updating plugin a.esp\n  No updates necessary\n\n")) << bytes.size();
        EXPECT_EQ(dir.ReadFile("Plugins/a.esp"), AsString(bytes)) << bytes.size();
    }
}

TEST_F(PluginRefs, UpdateWritesEveryStepAndMarksTheHeader) {
    std::vector<std::uint8_t> bytes = BuildPlugin({
        TestRecord{"MISC", {{"NAME", Zstring("bowl")}, {"MODL", Zstring("M\\A.NIF")}, {"ITEX", Zstring("i\\a.dds")},
                            {"PTEX", Zstring("t\\a.dds")}, {"DATA", Zstring("t\\b.dds")}}},
        TestRecord{"LTEX", {{"NAME", Zstring("ground")}, {"DATA", Zstring("t\\b.dds")}}},
        TestRecord{"BSGN", {{"NAME", Zstring("sign")}, {"TNAM", Zstring("t\\a.dds")}}},
        TestRecord{"STAT", {{"MODL", Zstring("m\\b.nif")}, {"MODL", Zstring("m\\a.nif")}}},
    });
    // An author field full of text, byte 39 included, and a wrong record count.
    const std::string author = "An author whose name fills it!!#";
    // 24 bytes are the record header of 16 and the subrecord header of 8. The author field starts
    // 8 bytes into the HEDR data, and the text fills its 32 bytes without a closing zero.
    std::copy(author.begin(), author.end(), bytes.begin() + 24 + 8);
    bytes[test::BUILT_COUNT_OFFSET] = 9;
    dir.WriteFile("Plugins/a.esp", bytes);

    // Type, comma, blank and name fill 38 columns in the log: 10 + 28 for "MISC, bowl", 12 + 26
    // for "LTEX, ground", and 6 + 32 for the record without a name.
    const std::string pad(28, ' ');
    EXPECT_EQ(Update(), Crlf("Updating plugin a.esp\n"
                             "UPDATED  MISC, bowl" + pad + "  (now uses n\\a.nif)\n"
                             "UPDATED  MISC, bowl" + pad + "  (now uses j\\a.dds)\n"
                             "UPDATED  MISC, bowl" + pad + "  (now uses u\\a.dds)\n"
                             "UPDATED  LTEX, ground" + std::string(26, ' ') + "  (now uses u\\b.dds)\n"
                             "UPDATED  BSGN, sign" + pad + "  (now uses u\\a.dds)\n"
                             "UPDATED  STAT, " + std::string(32, ' ') + "  (now uses n\\b.nif)\n"
                             "  Updated 6 fields\n\n"));

    const auto plugin = Reread();
    const auto& records = plugin->records();
    // The header and the four records above.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[1]->FindSubRecord("MODL")->Text(), "n\\a.nif");
    // Seven characters and the closing zero.
    EXPECT_EQ(records[1]->FindSubRecord("MODL")->length(), 8u);
    EXPECT_EQ(records[1]->FindSubRecord("ITEX")->Text(), "j\\a.dds");
    EXPECT_EQ(records[1]->FindSubRecord("PTEX")->Text(), "u\\a.dds");
    EXPECT_EQ(records[1]->FindSubRecord("DATA")->Text(), "t\\b.dds");  // DATA outside LTEX
    EXPECT_EQ(records[2]->FindSubRecord("DATA")->Text(), "u\\b.dds");
    EXPECT_EQ(records[3]->FindSubRecord("TNAM")->Text(), "u\\a.dds");
    EXPECT_EQ(records[4]->subRecords()[0]->Text(), "n\\b.nif");
    EXPECT_EQ(records[4]->subRecords()[1]->Text(), "m\\a.nif");  // the second MODL is never looked at

    const SubRecord* hedr = plugin->FindHedr();
    ASSERT_NE(hedr, nullptr);
    const std::string field(reinterpret_cast<const char*>(hedr->data()) + 8, 32);
    // The note has 21 characters and 10 zeros follow, so 31 of the 32 bytes are replaced. The last
    // byte, the "#" at offset 39 of the data, keeps its old value.
    EXPECT_EQ(field, std::string("Modified by Zorvalith") + std::string(10, '\0') + "#");
    // Saving puts the true count in place of the 9 set above. The header does not count as a
    // record, so five records give 4.
    EXPECT_EQ(test::ReadU32(dir.ReadFile("Plugins/a.esp"), test::BUILT_COUNT_OFFSET), 4u);
    EXPECT_EQ(RefCount(KIND_MESHES, "m\\a.nif"), 1u);
    // Named by PTEX in MISC and TNAM in BSGN. The next entry has 1 because DATA counts in LTEX and
    // not in MISC.
    EXPECT_EQ(RefCount(KIND_TEXTURES, "t\\a.dds"), 2u);
    EXPECT_EQ(RefCount(KIND_TEXTURES, "t\\b.dds"), 1u);
}

TEST_F(PluginRefs, UpdateRewritesBookArtNamesAndNothingElseOfTheText) {
    // Drops the entries from SetUp, so that the names below can map to new ones of another length.
    Cfg.count = 0;
    AddEntry(KIND_MESHES, "m\\a.nif", "n\\a.nif");
    AddEntry(KIND_TEXTURES, "t\\a.dds", "art\\draft.dds");
    // This entry meets two conditions at once: its new name is too long, and its file counts as
    // not renamed.
    AddEntry(KIND_TEXTURES, "t\\b.dds", NEW32, 0);
    SortCfgTable();
    // The first tag names a .tga with a slash and still finds t\\a.dds. The tab after img and the
    // text between the tags must survive the rewrite.
    const std::string text = "<DIV><IMG SRC=\"t/A.tga\" WIDTH=\"8\">Plan<BR><img\tsrc=\"t\\b.dds\"> and "
                             "<IMG SRC=\"T\\a.dds\"></DIV>";
    Write({TestRecord{"BOOK", {{"NAME", Zstring("plans")}, {"MODL", Zstring("m\\a.nif")}, {"TEXT", text}}}});
    test::RecordingUi ui;
    test::UiScope scope(ui);

    const std::string pad(27, ' ');
    const std::string warning = "WARNING! Not updating (BOOK, plans) since '" + NEW32 + "' is too long";
    // Each name found logs an UPDATED line first and its warnings after it. The total of 4 is the
    // mesh plus three tags, so it includes the name that was refused.
    EXPECT_EQ(Update(), Crlf("Updating plugin a.esp\n"
                             "UPDATED  BOOK, plans" + pad + "  (now uses n\\a.nif)\n"
                             "UPDATED  BOOK, plans" + pad + "  (now uses art\\draft.dds)\n"
                             "UPDATED  BOOK, plans" + pad + "  (now uses " + NEW32 + ")\n" + warning + "\n" +
                             "WARNING! Potential bug - \"t\\b.dds\" was not renamed in previous step!\n"
                             "UPDATED  BOOK, plans" + pad + "  (now uses art\\draft.dds)\n"
                             "  Updated 4 fields\n\n"));
    // Only the warning about the length is also shown to the user; the one about the missing
    // rename stays in the log.
    EXPECT_EQ(ui.lines, std::vector<std::string>{warning});

    const auto plugin = Reread();
    const PluginRecord& book = *plugin->records()[1];
    const SubRecord* rewritten = book.FindSubRecord("TEXT");
    // Both tags of t\\a.dds take the longer name, so the text after the first one shifts and the
    // later positions must allow for that. The tag that was refused keeps its old name.
    const std::string expected = "<DIV><IMG SRC=\"art\\draft.dds\" WIDTH=\"8\">Plan<BR><img\tsrc=\"t\\b.dds\"> and "
                                 "<IMG SRC=\"art\\draft.dds\"></DIV>";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rewritten->data()), rewritten->length()), expected);
    // Three subrecord headers of 8 bytes each, "plans" with its zero as 6, the mesh name with its
    // zero as 8, and the text, which has no closing zero.
    EXPECT_EQ(book.size(), 8 + 6 + 8 + 8 + 8 + expected.size());
    EXPECT_EQ(RefCount(KIND_TEXTURES, "t\\a.dds"), 2u);
    // A reference is counted even when its new name could not be written.
    EXPECT_EQ(RefCount(KIND_TEXTURES, "t\\b.dds"), 1u);
}

// A new name for one mesh, and whether the update may put it into the record.
struct LengthCase {
    const char* name;
    std::string newName;
    bool written;
};

// Names the case in test output.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class PluginNameLimit : public PluginRefs, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(PluginNameLimit, LongNamesAreReportedAndKept) {
    // The table then holds a single entry, which needs no sorting.
    Cfg.count = 0;
    AddEntry(KIND_MESHES, "m\\a.nif", GetParam().newName);
    Write({TestRecord{"MISC", {{"NAME", Zstring("bowl")}, {"MODL", Zstring("m\\a.nif")}}}});
    test::RecordingUi ui;
    test::UiScope scope(ui);
    const std::string log = Update();
    // This line appears in both outcomes, because it is logged before the length is judged. The
    // field counts as updated either way.
    const std::string updated = "UPDATED  MISC, bowl" + std::string(28, ' ') + "  (now uses " + GetParam().newName + ")\n";
    const std::string warning = "WARNING! Not updating (MISC, bowl) since '" + GetParam().newName + "' is too long";
    if (GetParam().written) {
        EXPECT_EQ(log, Crlf("Updating plugin a.esp\n" + updated + "  Updated 1 fields\n\n"));
        EXPECT_TRUE(ui.lines.empty());
    } else {
        EXPECT_EQ(log, Crlf("Updating plugin a.esp\n" + updated + warning + "\n  Updated 1 fields\n\n"));
        EXPECT_EQ(ui.lines, std::vector<std::string>{warning});
    }
    const auto plugin = Reread();
    const SubRecord* modl = plugin->records()[1]->FindSubRecord("MODL");
    EXPECT_EQ(modl->Text(), GetParam().written ? GetParam().newName : "m\\a.nif");
    // A written name takes its length plus a closing zero, 32 bytes for NEW31. A refused one
    // leaves the 8 bytes of the old name.
    EXPECT_EQ(modl->length(), GetParam().written ? GetParam().newName.size() + 1 : 8u);
    // Saved with the note either way.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(plugin->FindHedr()->data()) + 8), "Modified by Zorvalith");
    EXPECT_EQ(RefCount(KIND_MESHES, "m\\a.nif"), 1u);
}

// The limit is tested from both sides. CaseOnly shows that a new name differing from the old in
// case alone is still written.
INSTANTIATE_TEST_SUITE_P(Lengths, PluginNameLimit,
                         ::testing::Values(LengthCase{"Chars31", NEW31, true}, LengthCase{"Chars32", NEW32, false},
                                           LengthCase{"CaseOnly", "M\\A.NIF", true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PluginRefs, UnrenamedEntryIsStillWrittenWithAWarning) {
    Cfg.count = 0;
    // The last argument marks the file as not renamed. This gives a warning but, unlike a name
    // that is too long, does not stop the write.
    AddEntry(KIND_ICONS, "i\\a.dds", "j\\a.dds", 0);
    Write({TestRecord{"MISC", {{"NAME", Zstring("bowl")}, {"ITEX", Zstring("i\\a.dds")}}}});
    EXPECT_EQ(Update(), Crlf("Updating plugin a.esp\n"
                             "UPDATED  MISC, bowl" + std::string(28, ' ') + "  (now uses j\\a.dds)\n"
                             "WARNING! Potential bug - \"i\\a.dds\" was not renamed in previous step!\n"
                             "  Updated 1 fields\n\n"));
    EXPECT_EQ(Reread()->records()[1]->FindSubRecord("ITEX")->Text(), "j\\a.dds");
}

struct BadHeaderCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

// Names the case in test output.
void PrintTo(const BadHeaderCase& c, std::ostream* os) { *os << c.name; }

// BuildRecords adds no header of its own, so each case can spoil it: no TES3 record, TES3 without
// HEDR, or HEDR one byte off. The right length is 300, as the record count takes the four bytes
// from 296 on.
std::vector<BadHeaderCase> BadHeaders() {
    const TestRecord item{"MISC", {{"NAME", Zstring("bowl")}, {"MODL", Zstring("m\\a.nif")}}};
    return {
        {"NoTes3", test::BuildRecords({item})},
        {"NoHedr", test::BuildRecords({TestRecord{"TES3", {{"MAST", Zstring("x.esm")}}}, item})},
        {"Hedr299", test::BuildRecords({TestRecord{"TES3", {{"HEDR", std::string(299, '\0')}}}, item})},
        {"Hedr301", test::BuildRecords({TestRecord{"TES3", {{"HEDR", std::string(301, '\0')}}}, item})},
    };
}

class PluginBadHeader : public PluginRefs, public ::testing::WithParamInterface<BadHeaderCase> {};

TEST_P(PluginBadHeader, FoundNamesWithoutAHeaderAreNeverSaved) {
    dir.WriteFile("Plugins/a.esp", GetParam().bytes);
    const std::string bytes = AsString(GetParam().bytes);
    // Planning already raises the error, so a bad header is noticed before a write begins. The
    // update must fail with the same text and leave the folder as it was.
    EXPECT_EQ(test::FormatErrorText([] { PlanPluginUpdate(PLUGINS, "a.esp"); }), "Invalid HEDR field data length");
    EXPECT_EQ(test::FormatErrorText([] { test::UpdatePlugin(PLUGINS, "a.esp"); }), "Invalid HEDR field data length");
    EXPECT_EQ(dir.Snapshot(), test::OnlyPlugin(bytes));
    // Without a known name the same file is fine: nothing would be written.
    Cfg.count = 0;
    PlanPluginUpdate(PLUGINS, "a.esp");
    EXPECT_EQ(dir.Snapshot(), test::OnlyPlugin(bytes));
}

INSTANTIATE_TEST_SUITE_P(Headers, PluginBadHeader, ::testing::ValuesIn(BadHeaders()),
                         [](const auto& p) { return std::string(p.param.name); });

// The planned write takes each record's new names just before the record is written: the file
// it writes, from the plan's own model or read again, is byte for byte the updater's, with names
// of the same length, longer and shorter, several in one record, book art, unchanged records on
// both sides and a name too long to be written.
TEST_F(PluginRefs, PlannedWriteGivesTheUpdatersBytes) {
    // The new name is one character longer here and shorter in the next entry, so record sizes
    // move both ways. NEW32 is there to be refused.
    AddEntry(KIND_MESHES, "m\\c.nif", "n\\cc.nif");
    AddEntry(KIND_MESHES, "m\\long.nif", "m\\l.nif");
    AddEntry(KIND_TEXTURES, "t\\c.dds", NEW32);
    // SetUp sorted its own entries before these three were appended, so the order has to be
    // restored.
    SortCfgTable();
    const std::vector<TestRecord> records = {
        TestRecord{"STAT", {{"NAME", Zstring("keep")}, {"MODL", Zstring("other.nif")}}},
        TestRecord{"MISC", {{"NAME", Zstring("bowl")}, {"MODL", Zstring("m\\a.nif")}, {"ITEX", Zstring("i\\a.dds")},
                            {"PTEX", Zstring("t\\c.dds")}}},
        TestRecord{"STAT", {{"NAME", Zstring("same")}, {"MODL", Zstring("m\\b.nif")}}},
        TestRecord{"STAT", {{"NAME", Zstring("still")}, {"MODL", Zstring("other.nif")}}},
        TestRecord{"STAT", {{"NAME", Zstring("longer")}, {"MODL", Zstring("m\\c.nif")}}},
        TestRecord{"BOOK", {{"NAME", Zstring("plans")}, {"TEXT", "<IMG SRC=\"t\\a.dds\"> and <IMG SRC=\"t/b.dds\">"}}},
        TestRecord{"STAT", {{"NAME", Zstring("shorter")}, {"MODL", Zstring("m\\long.nif")}}},
    };
    Write(records);
    // The direct update supplies the bytes that both planned writes are compared with.
    Update();
    const std::string updated = dir.ReadFile("Plugins/a.esp");
    for (const bool keep : {false, true}) {
        // The update, and later the first planned write, left new names in the file, so each round
        // starts by putting the original back.
        Write(records);
        const PluginUpdatePlan plan = PlanPluginUpdate(PLUGINS, "a.esp", {}, keep);
        // Three in the MISC record, with the refused PTEX name among them, two in the book, and
        // one each in "same", "longer" and "shorter". The two records naming other.nif add none.
        ASSERT_EQ(plan.changes.size(), 8u);
        WritePluginUpdate(plan);
        EXPECT_EQ(dir.ReadFile("Plugins/a.esp"), updated) << (keep ? "from the plan's model" : "read again");
    }
}

TEST_F(PluginRefs, CheckBeforeUpdateChangesNothing) {
    const std::string bytes = Write({TestRecord{"MISC", {{"NAME", Zstring("bowl")}, {"MODL", Zstring("m\\a.nif")}}}});
    // The log is opened so that a line written while planning would show up in it.
    ASSERT_TRUE(OpenCurrentFile(LOG_FILE_NAME));
    PlanPluginUpdate(PLUGINS, "a.esp");
    ASSERT_TRUE(CloseCurrentFile());
    EXPECT_EQ(dir.ReadFile(LOG_FILE_NAME), "");
    EXPECT_EQ(dir.ReadFile("Plugins/a.esp"), bytes);
    // Counting belongs to the update itself; a plan that counted would make the later numbers too
    // high.
    EXPECT_EQ(RefCount(KIND_MESHES, "m\\a.nif"), 0u);
    EXPECT_EQ(test::FormatErrorText([] { PlanPluginUpdate(PLUGINS, "missing.esp"); }), "Cannot find file missing.esp");
    // Two bytes fewer make the last record claim more data than the file holds.
    std::string damaged = bytes.substr(0, bytes.size() - 2);
    dir.WriteFile("Plugins/b.esp", damaged);
    // A result of 0 from rfind with position 0 means that the text starts with this prefix. The
    // offset after it is left open.
    EXPECT_EQ(test::FormatErrorText([] { PlanPluginUpdate(PLUGINS, "b.esp"); }).rfind("Invalid record in file b.esp at offset", 0),
              0u);
}

}  // namespace
}  // namespace zv
