#include "tables/xref_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "work/scheduler.h"
#include "tables/cfg_table.h"
#include "tables/tables.h"
#include "support/low_limits.h"

namespace zv {
namespace {

constexpr std::uint32_t UNTOUCHED = 777777;

struct Row {
    std::uint32_t entry;
    ResourceKind source;
    const char* text;
};

class XrefTableTest : public ::testing::Test {
protected:
    // A rename table of eight entries whose first rows are marked as never set, and no rows.
    void SetUp() override {
        Cfg.count = 8;
        for (std::uint32_t i = 0; i < Cfg.count; ++i) {
            Cfg.entries[i].refCount = 0;
            Cfg.entries[i].firstRefRow = UNTOUCHED;
        }
        Xref.count = 0;
    }

    // Appends rows the way the collectors do: one row, one more reference for its entry.
    static void Append(const std::vector<Row>& rows) {
        for (const Row& r : rows) {
            ASSERT_TRUE(AppendXrefRow(r.entry, r.source, r.text));
            ++Cfg.entries[r.entry].refCount;
        }
    }

    // The rows of one entry, walked as the usage report walks them.
    static std::vector<std::string> WalkRows(std::uint32_t entry) {
        std::vector<std::string> texts;
        if (Cfg.entries[entry].refCount == 0) return texts;
        for (std::uint32_t i = Cfg.entries[entry].firstRefRow; i < Xref.count && Xref.rows[i].entryIndex == entry; ++i)
            texts.emplace_back(Xref.rows[i].text);
        return texts;
    }

    TablesLifetime tables;
};

TEST_F(XrefTableTest, PluginRowsFirstThenTextsWithoutRegardToCase) {
    Append({{4, KIND_MESHES, "b.nif"}, {4, KIND_PLUGINS, "z.esp   NPC_ someone"}, {4, KIND_MESHES, "A.nif"}});
    SortXrefTable();
    ASSERT_EQ(Xref.count, 3u);
    EXPECT_EQ(Xref.rows[0].sourceKind, KIND_PLUGINS);
    EXPECT_STREQ(Xref.rows[1].text, "A.nif");
    EXPECT_STREQ(Xref.rows[2].text, "b.nif");
    EXPECT_EQ(Cfg.entries[4].firstRefRow, 0u);
    EXPECT_EQ(WalkRows(4), (std::vector<std::string>{"z.esp   NPC_ someone", "A.nif", "b.nif"}));
}

TEST_F(XrefTableTest, RowsGroupByEntryAndOnlyEntriesWithRowsLearnTheirFirstRow) {
    Append({{7, KIND_MESHES, "m.nif"},
            {2, KIND_MESHES, "c.nif"},
            {7, KIND_PLUGINS, "b.esp"},
            {2, KIND_PLUGINS, "a.esp"},
            {7, KIND_MESHES, "m.nif"}});  // a mesh naming the texture twice gives two equal rows
    SortXrefTable();
    const std::uint32_t order[] = {2, 2, 7, 7, 7};
    for (std::uint32_t i = 0; i < Xref.count; ++i) EXPECT_EQ(Xref.rows[i].entryIndex, order[i]) << i;
    EXPECT_EQ(Cfg.entries[2].firstRefRow, 0u);
    EXPECT_EQ(Cfg.entries[7].firstRefRow, 2u);
    for (std::uint32_t e : {0u, 1u, 3u, 4u, 5u, 6u}) EXPECT_EQ(Cfg.entries[e].firstRefRow, UNTOUCHED) << e;
    EXPECT_EQ(WalkRows(2), (std::vector<std::string>{"a.esp", "c.nif"}));
    // The last entry's walk stops at the row count.
    EXPECT_EQ(WalkRows(7), (std::vector<std::string>{"b.esp", "m.nif", "m.nif"}));
}

TEST_F(XrefTableTest, NoRowsChangesNothing) {
    SortXrefTable();
    EXPECT_EQ(Xref.count, 0u);
    for (std::uint32_t e = 0; e < Cfg.count; ++e) EXPECT_EQ(Cfg.entries[e].firstRefRow, UNTOUCHED);
}

TEST_F(XrefTableTest, ComparesByEntryThenSourceThenFoldedText) {
    const struct {
        Row a, b;
        int sign;
    } cases[] = {
        {{1, KIND_PLUGINS, "z"}, {2, KIND_PLUGINS, "a"}, -1},   // entry decides first
        {{3, KIND_MESHES, "a"}, {2, KIND_PLUGINS, "z"}, 1},
        {{2, KIND_PLUGINS, "z"}, {2, KIND_MESHES, "a"}, -1},    // plugin rows before NIF rows
        {{2, KIND_MESHES, "Abc"}, {2, KIND_MESHES, "abd"}, -1}, // then text, case folded
        {{2, KIND_MESHES, "ABC"}, {2, KIND_MESHES, "abc"}, 0},
        {{2, KIND_MESHES, "a_b"}, {2, KIND_MESHES, "ab"}, -1},  // '_' below 'b'
    };
    for (const auto& c : cases) {
        XrefEntry a{c.a.entry, c.a.source, {}, 0};
        XrefEntry b{c.b.entry, c.b.source, {}, 0};
        std::strcpy(a.text, c.a.text);
        std::strcpy(b.text, c.b.text);
        const int r = CompareXrefEntries(a, b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a.text << " vs " << c.b.text;
    }
}

TEST_F(XrefTableTest, AppendRefusesAFullTable) {
    const test::LowLimits limits;
    Xref.count = test::TEST_XREF - 1;
    EXPECT_TRUE(AppendXrefRow(1, KIND_MESHES, "last.nif"));
    EXPECT_EQ(Xref.count, test::TEST_XREF);
    EXPECT_FALSE(AppendXrefRow(1, KIND_MESHES, "one.too.many"));
    EXPECT_EQ(Xref.count, test::TEST_XREF);
    EXPECT_STREQ(Xref.rows[test::TEST_XREF - 1].text, "last.nif");
}

TEST_F(XrefTableTest, RowsKeepTheirSourcesOnlyWhileAskedAndAScanStartsTheirListAfresh) {
    Xref.count = 0;
    ASSERT_TRUE(AppendXrefRow(0, KIND_MESHES, "a.nif", XrefSource{"Meshes\\a.nif", {}, {}, {}}));
    EXPECT_EQ(Xref.rows[0].source, NO_XREF_SOURCE);
    EXPECT_TRUE(Xref.sources.empty());
    {
        const KeepXrefSources keep;
        Xref.count = 0;  // the next scan
        ASSERT_TRUE(AppendXrefRow(0, KIND_PLUGINS, "mod.esp", XrefSource{"Plugins\\mod.esp", "STAT", "x", "MODL"}));
        ASSERT_TRUE(AppendXrefRow(1, KIND_MESHES, "b.nif", XrefSource{"Meshes\\b.nif", {}, {}, {}}));
        ASSERT_EQ(Xref.sources.size(), 2u);
        EXPECT_EQ(Xref.sources[Xref.rows[1].source].file, "Meshes\\b.nif");
        EXPECT_EQ(Xref.sources[Xref.rows[0].source].field, "MODL");
        Xref.count = 0;
        ASSERT_TRUE(AppendXrefRow(2, KIND_MESHES, "c.nif", XrefSource{"Meshes\\c.nif", {}, {}, {}}));
        ASSERT_EQ(Xref.sources.size(), 1u);  // the earlier scan's sources went with its rows
        EXPECT_EQ(Xref.rows[0].source, 0u);
    }
    EXPECT_FALSE(Xref.keepSources);
}

TEST(Tables, StartEmptyAndGrowWithWhatTheyHoldPastTheirOldSizes) {
    TablesLifetime tables;
    EXPECT_EQ(Cfg.entries.allocated(), 0u);
    EXPECT_EQ(Xref.rows.allocated(), 0u);
    EXPECT_EQ(Cfg.capacity, 1000000u);
    EXPECT_EQ(Xref.capacity, 10000000u);
    constexpr std::uint32_t ROWS = 150000;
    for (std::uint32_t i = 0; i < ROWS; ++i)
        ASSERT_TRUE(AppendXrefRow(i % 7, KIND_MESHES, std::to_string(i)));
    EXPECT_EQ(Xref.count, ROWS);
    EXPECT_STREQ(Xref.rows[0].text, "0");
    EXPECT_EQ(std::string(Xref.rows[ROWS - 1].text), std::to_string(ROWS - 1));
    EXPECT_GE(Xref.rows.allocated(), ROWS);
    EXPECT_LT(Xref.rows.allocated(), 2 * ROWS);
    Cfg.entries[59999].refCount = 5;  // a write past the end grows the table to hold it
    EXPECT_EQ(Cfg.entries[59999].refCount, 5u);
    EXPECT_LT(Cfg.entries.allocated(), 2u * 60000);
}

// The sources as the table gives them back: each field as it went in, whichever other sources
// share its names, after the table has grown many times and after it has moved.
TEST(XrefSourcesTest, GivesBackEverySourceAsItWentIn) {
    const std::vector<XrefSource> samples = {
        {"Plugins\\mod.esp", "STAT", "rock", "MODL"},
        {"Plugins\\mod.esp", "STAT", "rock", "MOD2"},  // the same record, another field
        {"MODL", "MODL", "MODL", "MODL"},              // one name in every role
        {"Meshes\\a.nif", {}, {}, {}},                  // a mesh row
        {{}, {}, {}, {}},                              // a row made without its source
        {"Plugins\\other.esp", "BOOK", std::string("id\0with nul \xE9", 13), "ICON"},
        {"zvkeep.txt", "KEEP", "Textures\\*.dds", {}},
    };
    XrefSources sources;
    std::vector<XrefSource> expected;
    for (std::size_t i = 0; i < 3000; ++i) {
        XrefSource source = samples[(i * 5) % samples.size()];
        if (i % 3 == 0) source.recordId += std::to_string(i);  // ids of their own
        sources.push_back(source);
        expected.push_back(std::move(source));
    }
    const auto check = [&expected](const XrefSources& table, const char* when) {
        ASSERT_EQ(table.size(), expected.size()) << when;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const XrefSourceView view = table.View(i);
            const XrefSource copy = table[i];
            for (const auto& [got, want] : {std::pair{view.file, &expected[i].file},
                                            std::pair{view.recordType, &expected[i].recordType},
                                            std::pair{view.recordId, &expected[i].recordId},
                                            std::pair{view.field, &expected[i].field}})
                ASSERT_EQ(got, *want) << when << ", source " << i;
            ASSERT_TRUE(copy.file == expected[i].file && copy.recordType == expected[i].recordType &&
                        copy.recordId == expected[i].recordId && copy.field == expected[i].field)
                << when << ", source " << i;
        }
    };
    check(sources, "as written");
    XrefSources moved;
    std::swap(moved, sources);
    check(moved, "after a move");
    moved.clear();
    EXPECT_TRUE(moved.empty());
    moved.push_back(samples[5]);
    EXPECT_EQ(moved[0].recordId, samples[5].recordId);
    EXPECT_EQ(moved.View(0).field, "ICON");
}

TEST_F(XrefTableTest, RowTextAlwaysEndsWithinItsField) {
    const std::string longText(150, 'x');
    ASSERT_TRUE(AppendXrefRow(0, KIND_MESHES, longText));
    EXPECT_EQ(std::string(Xref.rows[0].text), std::string(99, 'x'));
}

// What a reader of the sorted table sees of each row: its entry, kind, text and source.
std::vector<std::string> VisibleRows() {
    std::vector<std::string> seen;
    for (std::uint32_t i = 0; i < Xref.count; ++i) {
        const XrefEntry& r = Xref.rows[i];
        const XrefSource source = r.source < Xref.sources.size() ? Xref.sources[r.source] : XrefSource{};
        seen.push_back(std::to_string(r.entryIndex) + (r.sourceKind == KIND_PLUGINS ? " plugin " : " nif ") + r.text +
                       " | " + source.file + " " + source.field);
    }
    return seen;
}

// Rows of a table to sort: each takes one of the texts, in a seeded order.
struct SortCase {
    const char* what;
    std::vector<const char*> texts;
    bool sources;  // rows of the same text get sources of their own
};

const SortCase SORT_CASES[] = {
    {"texts that differ", {"a.nif", "b.nif", "Base.esm  STAT rock", "Base.esm  STAT stone", "c\\d.nif"}, false},
    {"equal texts", {"m.nif", "m.nif", "x.esp  BOOK tome", "n.nif"}, false},
    {"texts that differ only in case", {"Lamp.nif", "LAMP.nif", "lamp.nif", "Base.esm  MISC Cup", "Base.esm  MISC CUP"}, false},
    {"equal texts of other sources", {"m.nif", "m.nif", "x.esp  LTEX land"}, true},
    {"long texts alike but for case or their ends",
     {"x.esp  BOOK a long title, one", "x.esp  BOOK a long title, two", "X.ESP  BOOK A LONG TITLE, ONE",
      "x.esp  BOOK a long title, on", "x.esp  BOOK a long title, one"},
     false},
};

// Fills the table with so many rows of a case and sorts it: the rows come out in the order of a
// sort of all rows by CompareXrefEntries, rows that compare equal where std::sort leaves them.
void ExpectSortedAsAWholeSort(const SortCase& c, std::uint32_t rows) {
    Xref.count = 0;
    Xref.keepSources = c.sources;
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (std::uint32_t i = 0; i < rows; ++i) {
        const std::uint32_t entry = next() % Cfg.count;
        const ResourceKind kind = next() % 2 == 0 ? KIND_PLUGINS : KIND_MESHES;
        const char* text = c.texts[next() % c.texts.size()];
        ASSERT_TRUE(AppendXrefRow(entry, kind, text, XrefSource{"file" + std::to_string(next() % 3), {}, {}, "F"}));
    }
    std::vector<XrefEntry> before(Xref.rows.get(), Xref.rows.get() + Xref.count);
    std::vector<std::uint32_t> order(Xref.count);
    for (std::uint32_t i = 0; i < Xref.count; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&before](std::uint32_t a, std::uint32_t b) {
        return CompareXrefEntries(before[a], before[b]) < 0;
    });
    for (std::uint32_t i = 0; i < Xref.count; ++i) Xref.rows[i] = before[order[i]];
    const std::vector<std::string> expected = VisibleRows();
    for (std::uint32_t i = 0; i < Xref.count; ++i) Xref.rows[i] = before[i];

    SortXrefTable();
    EXPECT_EQ(VisibleRows(), expected) << c.what;
    Xref.keepSources = false;
}

TEST_F(XrefTableTest, SortsAsASortOfTheWholeTableDoesWhateverTheRowsHold) {
    for (const SortCase& c : SORT_CASES) ExpectSortedAsAWholeSort(c, 2000);
}

TEST_F(XrefTableTest, ATableOfManyRowsSortsTheSameInStretchesOnSeveralThreads) {
    // Enough rows for the groups to be sorted, and the rows moved, in several stretches.
    for (const unsigned threads : {1u, 4u}) {
        SetWorkerThreads(threads);
        for (const SortCase& c : SORT_CASES) ExpectSortedAsAWholeSort(c, 150000);
    }
    SetWorkerThreads(0);
}

TEST_F(XrefTableTest, RowOfNoEntryIsNotFollowed) {
    Append({{1, KIND_MESHES, "a.nif"}});
    ASSERT_TRUE(AppendXrefRow(Cfg.count + 5, KIND_MESHES, "stray.nif"));
    SortXrefTable();
    EXPECT_EQ(Cfg.entries[1].firstRefRow, 0u);
}

}  // namespace
}  // namespace zv
