/*
 * Checks the sorted rename table through its global, Cfg: how long a name's stem is, the order in
 * which entries are sorted, and which entry a lookup finds. FillTable empties Cfg, appends the
 * wanted entries and sorts them, and the tests then read Cfg.entries or search them by kind and
 * name. A search gives an index into the sorted order, not the order in which a test lists its
 * entries, and gives Cfg.count when nothing fits. Tests that touch the table run in a fixture that
 * holds a TablesLifetime.
 */
#include "tables/cfg_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tables/tables.h"

namespace zv {
namespace {

// Serves both as an entry to put into the table and as the key of a lookup.
struct Named {
    ResourceKind kind;
    const char* name;
};

// Fills the rename table with entries made as the fillers make them, then sorts it.
void FillTable(const std::vector<Named>& entries) {
    // Drops whatever an earlier fill left, so that the count and the indexes depend on these
    // entries alone.
    Cfg.count = 0;
    for (const Named& n : entries) {
        // The name is given as original and as new name alike, since the tests here compare only
        // original names.
        AppendCfgEntry(n.kind, n.name, n.name);
    }
    // Entries are appended in the order listed, but the expected indexes and the lookups count on
    // sorted order.
    SortCfgTable();
}

// The stem includes the dot: "sub\a.dds" gives 6 and "a.d.dds" gives 4, counted up to its second
// dot. Zero means that the name has no stem, because what follows its last dot is not exactly
// "dds" in some case; in "sub.dds\a" that is "dds\a".
TEST(StemLength, CountsUpToTheLastDotOfDdsNamesOnly) {
    const struct {
        const char* name;
        std::int32_t stem;
    } cases[] = {{"sub\\a.dds", 6}, {"a.DDS", 2},     {"a.tga", 0}, {"a.dds.bak", 0},
                 {"a.d.dds", 4},    {"dds", 0},       {".dds", 1},  {"sub.dds\\a", 0},
                 {"a.ddsx", 0},     {"x.Dds", 2}};
    for (const auto& c : cases) EXPECT_EQ(StemLength(c.name), c.stem) << c.name;
}

class CfgTableTest : public ::testing::Test {
protected:
    TablesLifetime tables;
};

// Icons come before meshes and meshes before textures, whatever the names. Names compare as if in
// lower case: "_" sorts before "b", so "A_b.dds" precedes "ab.dds", and "\" sorts before "_", so
// "sub\a.dds" precedes "Sub_a.dds".
TEST_F(CfgTableTest, SortsByKindThenByFoldedName) {
    FillTable({{KIND_TEXTURES, "b.dds"},
               {KIND_TEXTURES, "ab.dds"},
               {KIND_MESHES, "z.nif"},
               {KIND_TEXTURES, "A_b.dds"},
               {KIND_ICONS, "Zz.tga"},
               {KIND_TEXTURES, "sub\\a.dds"},
               {KIND_TEXTURES, "Sub_a.dds"}});
    const char* expected[] = {"Zz.tga", "z.nif", "A_b.dds", "ab.dds", "b.dds", "sub\\a.dds", "Sub_a.dds"};
    // Stops the test on a wrong count, as the loop would otherwise read past the end of the
    // expected names.
    ASSERT_EQ(Cfg.count, std::size(expected));
    for (std::uint32_t i = 0; i < Cfg.count; ++i) EXPECT_STREQ(Cfg.entries[i].originalName, expected[i]) << i;
}

TEST_F(CfgTableTest, NamesDifferingOnlyInCaseCompareEqual) {
    // The icon sorts to index 0; the two textures take 1 and 2 in either order, which is why they
    // are only compared with each other and with the icon.
    FillTable({{KIND_TEXTURES, "a.dds"}, {KIND_TEXTURES, "A.DDS"}, {KIND_ICONS, "a.dds"}});
    EXPECT_EQ(CompareCfgEntries(Cfg.entries[1], Cfg.entries[2]), 0);
    EXPECT_LT(CompareCfgEntries(Cfg.entries[0], Cfg.entries[1]), 0);  // icons before textures
    EXPECT_GT(CompareCfgEntries(Cfg.entries[1], Cfg.entries[0]), 0);
}

struct LookupCase {
    const char* title;
    std::vector<Named> table;
    Named key;
    const char* found;  // the original name of the entry found, or nullptr for none
};

class FindCfgEntryTest : public CfgTableTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(FindCfgEntryTest, FindsExactlyTheListedEntry) {
    const LookupCase& c = GetParam();
    FillTable(c.table);
    const std::uint32_t index = FindCfgEntry(c.key.kind, c.key.name);
    // No match is reported as the count, one past the last entry, so an index must be tested
    // against Cfg.count before it is used.
    if (c.found == nullptr) {
        EXPECT_EQ(index, Cfg.count) << c.key.name;
    } else {
        ASSERT_LT(index, Cfg.count) << c.key.name;
        EXPECT_STREQ(Cfg.entries[index].originalName, c.found);
        // TWO_KINDS holds the same name under two kinds, so the name alone would not show that the
        // right entry was found.
        EXPECT_EQ(Cfg.entries[index].kind, c.key.kind);
    }
}

const std::vector<Named> SUB_A = {{KIND_TEXTURES, "sub\\a.dds"}};
const std::vector<Named> TWO_KINDS = {{KIND_ICONS, "a.dds"}, {KIND_TEXTURES, "a.dds"}};
// Listed in sorted order, with names with and without a stem mixed, so that keys can fall on an
// entry in either half, between two entries or beyond both ends.
const std::vector<Named> TEXTURES = {{KIND_TEXTURES, "a.tga"},   {KIND_TEXTURES, "b\\c.dds"},
                                     {KIND_TEXTURES, "c.nif"},   {KIND_TEXTURES, "d.dds"},
                                     {KIND_TEXTURES, "e_f.dds"}, {KIND_TEXTURES, "ef.bmp"},
                                     {KIND_TEXTURES, "g.dds"},   {KIND_TEXTURES, "h.tga"},
                                     {KIND_TEXTURES, "zz.dds"}};

// Icons and textures match by full name or by the stem of a .dds entry, meshes by full name only.
// The stem ends in its dot, so "sub\a" and "sub\a_tga" miss "sub\a.dds". The first fitting entry
// wins: "a.tga" finds "a.dds" although "a.tga" is listed too. An entry that sorts after the key
// without matching ends the search: "x.abc" stops at "x.bmp" and never reaches "x.dds".
INSTANTIATE_TEST_SUITE_P(
    Lookups, FindCfgEntryTest,
    ::testing::Values(
        LookupCase{"StemOtherExtension", SUB_A, {KIND_TEXTURES, "sub\\a.tga"}, "sub\\a.dds"},
        LookupCase{"StemAnyCase", SUB_A, {KIND_TEXTURES, "SUB\\A.BMP"}, "sub\\a.dds"},
        LookupCase{"FullName", SUB_A, {KIND_TEXTURES, "sub\\a.dds"}, "sub\\a.dds"},
        LookupCase{"StemOnly", SUB_A, {KIND_TEXTURES, "sub\\a."}, "sub\\a.dds"},
        LookupCase{"NoDot", SUB_A, {KIND_TEXTURES, "sub\\a"}, nullptr},
        LookupCase{"LongerStem", SUB_A, {KIND_TEXTURES, "sub\\ab.dds"}, nullptr},
        LookupCase{"UnderscoreForDot", SUB_A, {KIND_TEXTURES, "sub\\a_tga"}, nullptr},
        LookupCase{"IconsUseTheStem", {{KIND_ICONS, "i.dds"}}, {KIND_ICONS, "I.tga"}, "i.dds"},
        LookupCase{"MeshesNeedTheFullName", {{KIND_MESHES, "m.dds"}}, {KIND_MESHES, "m.tga"}, nullptr},
        LookupCase{"MeshFullNameAnyCase", {{KIND_MESHES, "m.dds"}}, {KIND_MESHES, "M.DDS"}, "m.dds"},
        LookupCase{"NonDdsTextureFullNameOnly", {{KIND_TEXTURES, "a.tga"}}, {KIND_TEXTURES, "a.dds"}, nullptr},
        LookupCase{"TexturesNeverGiveTheIcon", TWO_KINDS, {KIND_TEXTURES, "a.tga"}, "a.dds"},
        LookupCase{"IconsNeverGiveTheTexture", TWO_KINDS, {KIND_ICONS, "a.bmp"}, "a.dds"},
        LookupCase{"NoMeshAmongOthers", TWO_KINDS, {KIND_MESHES, "a.dds"}, nullptr},
        LookupCase{"FirstEntryMatchesByStem",
                   {{KIND_TEXTURES, "a.dds"}, {KIND_TEXTURES, "a.tga"}}, {KIND_TEXTURES, "a.tga"}, "a.dds"},
        LookupCase{"FirstEntryAfterKeyEndsTheSearch",
                   {{KIND_TEXTURES, "x.bmp"}, {KIND_TEXTURES, "x.dds"}}, {KIND_TEXTURES, "x.abc"}, nullptr},
        LookupCase{"LastEntryTested", {{KIND_TEXTURES, "x.bmp"}, {KIND_TEXTURES, "x.dds"}},
                   {KIND_TEXTURES, "x.dds"}, "x.dds"},
        LookupCase{"Middle", TEXTURES, {KIND_TEXTURES, "d.tga"}, "d.dds"},
        LookupCase{"MiddleUpperHalf", TEXTURES, {KIND_TEXTURES, "G.bmp"}, "g.dds"},
        LookupCase{"MiddleFullName", TEXTURES, {KIND_TEXTURES, "ef.bmp"}, "ef.bmp"},
        LookupCase{"MiddleSubfolder", TEXTURES, {KIND_TEXTURES, "B\\C.tga"}, "b\\c.dds"},
        LookupCase{"MiddleNonDdsByFullNameOnly", TEXTURES, {KIND_TEXTURES, "h.dds"}, nullptr},
        LookupCase{"BetweenTwoEntries", TEXTURES, {KIND_TEXTURES, "e.dds"}, nullptr},
        LookupCase{"BeforeEveryEntry", TEXTURES, {KIND_TEXTURES, "0.dds"}, nullptr},
        LookupCase{"AfterEveryEntry", TEXTURES, {KIND_TEXTURES, "zzz.dds"}, nullptr},
        LookupCase{"OtherKindBefore", TEXTURES, {KIND_ICONS, "d.dds"}, nullptr},
        LookupCase{"OneEntryNoMatch", {{KIND_MESHES, "a.nif"}}, {KIND_MESHES, "b.nif"}, nullptr}),
    [](const ::testing::TestParamInfo<LookupCase>& p) { return std::string(p.param.title); });

TEST_F(CfgTableTest, EmptyTableFindsNothing) {
    Cfg.count = 0;
    // With no entries the count is 0, so the answer for no match looks like the index of a first
    // entry; only the comparison with Cfg.count tells them apart.
    EXPECT_EQ(FindCfgEntry(KIND_TEXTURES, "a.dds"), 0u);
    EXPECT_EQ(FindCfgEntryBySubRecord(std::string_view("a.dds"), KIND_TEXTURES), 0u);
}

TEST_F(CfgTableTest, OneEntryThatDoesNotMatchGivesTheCount) {
    FillTable({{KIND_TEXTURES, "a.dds"}});
    EXPECT_EQ(FindCfgEntry(KIND_TEXTURES, "b.dds"), 1u);
}

TEST_F(CfgTableTest, LookupBySubRecordReadsTheTextUpToItsTerminator) {
    FillTable({{KIND_ICONS, "i.tga"}, {KIND_TEXTURES, "sub\\a.dds"}});
    using namespace std::string_literals;
    // A sub-record that is absent is a lookup without a match, not an error.
    EXPECT_EQ(FindCfgEntryBySubRecord(std::nullopt, KIND_TEXTURES), Cfg.count);
    // The s suffix keeps the bytes after the NUL in the string, which proves that "junk" is
    // ignored; "sub\a.tga" then matches by stem at index 1, behind the icon.
    EXPECT_EQ(FindCfgEntryBySubRecord("sub\\a.tga\0junk"s, KIND_TEXTURES), 1u);
    EXPECT_EQ(FindCfgEntryBySubRecord(std::string_view("sub\\a.dds"), KIND_TEXTURES), 1u);  // no terminator
    EXPECT_EQ(FindCfgEntryBySubRecord("i.tga\0"s, KIND_ICONS), 0u);
    // A NUL in front leaves an empty name, which finds nothing although "i.tga" follows it.
    EXPECT_EQ(FindCfgEntryBySubRecord("\0i.tga"s, KIND_ICONS), Cfg.count);
}

}  // namespace
}  // namespace zv
