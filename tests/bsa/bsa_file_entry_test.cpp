// The archive name hash, the lower-casing of names and the two entry orders.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bsa/bsa_file_entry.h"
#include "support/format_error_text.h"

namespace zv {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

// Checks how archive entries get their hash pair, fold their names and sort. A table feeds names
// to SetName and compares the two 32-bit hashes with fixed numbers. The later tests build entries
// either through SetName, which fills name, length and pair together, or through WithPair, which
// sets a pair that the name itself would not give. The two orders differ in one rule: equal hash
// pairs are an error that names both files, while equal names simply compare as 0.
struct HashCase {
    const char* label;
    std::string name;
    std::uint32_t hash1;
    std::uint32_t hash2;
};

// GoogleTest finds this function by argument-dependent lookup and prints the label for a failing
// case; without it the struct would appear as raw bytes.
void PrintTo(const HashCase& c, std::ostream* os) { *os << c.label; }

class NameHash : public ::testing::TestWithParam<HashCase> {};

TEST_P(NameHash, GivesThePairOfTheFormat) {
    BsaFileEntry e;
    e.SetName(GetParam().name);
    EXPECT_EQ(e.hash1, GetParam().hash1) << std::hex << e.hash1;
    EXPECT_EQ(e.hash2, GetParam().hash2) << std::hex << e.hash2;
    // Recomputing from the stored name gives the same pair.
    e.hash1 = e.hash2 = 0xDEADBEEF;
    // With junk in both fields beforehand, this passes only if ComputeHash writes both of them and
    // mixes in nothing of their old values.
    e.ComputeHash();
    EXPECT_EQ(e.hash1, GetParam().hash1);
    EXPECT_EQ(e.hash2, GetParam().hash2);
}

// The short rows show which bytes reach which hash: "a.dds" gives hash1 0x2E61, which is just 'a'
// (0x61) and '.' (0x2E). In the 0xFF row hash2 is 0xFFFFFFFF, what a signed byte becomes when
// widened to 32 bits. The two collision rows share one pair, which the sort test below relies on.
const HashCase HASH_CASES[] = {
    {"empty", "", 0x00000000, 0x00000000},
    {"one_byte", "a", 0x00000000, 0x80000030},
    {"odd_length", "a.dds", 0x00002E61, 0x40736406},
    {"icon", "icons\\b.tga", 0x6E6F631A, 0x4EE83DCF},
    {"mesh", "meshes\\x.nif", 0x68731608, 0xD4B7713E},
    {"texture", "textures\\a.dds", 0x741D1701, 0x429597C6},
    {"capitals_fold_first", "Textures\\A.DDS", 0x741D1701, 0x429597C6},
    {"sign_extended_byte", std::string("x\xFF", 2), 0x00000078, 0xFFFFFFFF},
    {"collision_first", "meshes\\wallrock_tile_001_big.nif", 0x32281906, 0xF9DF2C96},
    {"collision_second", "meshes\\rockwall_tile_001_big.nif", 0x32281906, 0xF9DF2C96},
};

// GoogleTest accepts only unique names of letters, digits and underscores here, so new labels must
// keep to that.
INSTANTIATE_TEST_SUITE_P(Table, NameHash, ::testing::ValuesIn(HASH_CASES),
                         [](const auto& p) { return std::string(p.param.label); });

TEST(BsaFileEntry, SetNameFoldsOnlyCapitalLetters) {
    BsaFileEntry e;
    // The neighbours of A-Z and bytes above 0x7F stay as they are, whatever the locale.
    const std::string path = "Meshes\\@AZ[`az{\xC0\xC9\xDD.NIF";
    e.SetName(path);
    EXPECT_EQ(e.name, "meshes\\@az[`az{\xC0\xC9\xDD.nif");
    EXPECT_EQ(e.nameLength, path.size());
}

TEST(BsaFileEntry, SetSizeAndOffsetStoresBoth) {
    BsaFileEntry e;
    e.SetSizeAndOffset(0xFFFFFFFF, 7);
    EXPECT_EQ(e.size, 0xFFFFFFFFu);
    EXPECT_EQ(e.offset, 7u);
}

BsaFileEntry WithPair(std::uint32_t hash1, std::uint32_t hash2, std::string name = "n") {
    BsaFileEntry e;
    e.name = std::move(name);
    e.hash1 = hash1;
    e.hash2 = hash2;
    return e;
}

TEST(BsaFileEntry, HashOrderComparesUnsignedHash1ThenHash2) {
    struct Case {
        BsaFileEntry first, second;  // first sorts before second
    };
    // Each row fails under a likely wrong comparison. In the first, hash2 alone would reverse the
    // order; in the second, 0x80000000 read as signed is negative and would sort before
    // 0x7FFFFFFF. The last two repeat the signed trap for hash2 with equal hash1.
    const Case cases[] = {
        {WithPair(1, 0xFFFFFFFF), WithPair(2, 0)},
        {WithPair(0x7FFFFFFF, 0), WithPair(0x80000000, 0)},
        {WithPair(0, 0x40736406), WithPair(0, 0x80000030)},
        {WithPair(5, 0x7FFFFFFF), WithPair(5, 0x80000000)},
    };
    for (const Case& c : cases) {
        EXPECT_LT(CompareByHash(c.first, c.second), 0) << std::hex << c.first.hash1 << " " << c.first.hash2;
        EXPECT_GT(CompareByHash(c.second, c.first), 0) << std::hex << c.first.hash1 << " " << c.first.hash2;
    }
}

TEST(BsaFileEntry, NameOrderIsByteOrderWithoutCase) {
    struct Case {
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"icons\\b.tga", "meshes\\x.nif"},
        {"a", "ab"},             // a prefix comes first
        {"a\\b", "a_b"},         // '\' is 0x5C, '_' 0x5F
        {"z", "\xE9"},           // bytes compare unsigned
        {"textures\\a.dds", "textures\\b.dds"},
    };
    for (const Case& c : cases) {
        BsaFileEntry a, b;
        a.SetName(c.first);
        b.SetName(c.second);
        EXPECT_LT(CompareByName(a, b), 0) << c.first << " / " << c.second;
        EXPECT_GT(CompareByName(b, a), 0) << c.first << " / " << c.second;
        EXPECT_EQ(CompareByName(a, a), 0);
    }
}

TEST(BsaFileEntry, SortByHashGivesAscendingPairs) {
    std::vector<BsaFileEntry> entries(300);
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].SetName("textures\\sub" + std::to_string(i % 7) + "\\tex_" + std::to_string(i) + ".dds");
    SortByHash(entries);
    // The order is spelled out here instead of calling CompareByHash, so a mistake in that
    // function cannot hide itself.
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.hash1 != b.hash1 ? a.hash1 < b.hash1 : a.hash2 < b.hash2;
    }));
    SortByName(entries);
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                               [](const auto& a, const auto& b) { return a.name < b.name; }));
}

TEST(BsaFileEntryTest, EqualPairsThrowTheCollisionMessage) {
    // The colliding pair among other names, so the sort meets it wherever it lands.
    std::vector<BsaFileEntry> entries(40);
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].SetName("icons\\i" + std::to_string(i) + ".tga");
    entries[3].SetName("meshes\\wallrock_tile_001_big.nif");
    entries[31].SetName("meshes\\rockwall_tile_001_big.nif");
    // The sort may compare the two files either way round, so each name is matched separately and
    // no order is required.
    EXPECT_THAT(test::FormatErrorText([&] { SortByHash(entries); }),
                AllOf(HasSubstr("Hash map collision between meshes\\"),
                      HasSubstr("meshes\\wallrock_tile_001_big.nif"),
                      HasSubstr("meshes\\rockwall_tile_001_big.nif"),
                      HasSubstr(". Please rename one of the files.")));
}

TEST(BsaFileEntryTest, CompareByHashOfEqualPairsNamesBothInOrder) {
    EXPECT_THAT(test::FormatErrorText([] { CompareByHash(WithPair(1, 2, "first"), WithPair(1, 2, "second")); }),
                HasSubstr("Hash map collision between first and second. Please rename one of the files."));
}

}  // namespace
}  // namespace zv
