// The animation companions of a mesh: the names spelled from a mesh's name, and the index that
// finds them among a folder's meshes.

#include "references/companions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zv {
namespace {

struct NamesCase {
    const char* mesh;
    std::vector<std::string> names;  // empty: none
};

// The x goes before the file name and not before the folder, and is added even when the name
// starts with one: "x\\y\\xa.nif" gives "x\\y\\xxa.nif". The extension is matched in any case, but
// it must end the name, so "a.nif.bak" and "anif" have no companions.
const NamesCase NAMES_CASES[] = {
    {"FMM\\FMM_death_Saris.nif", {"FMM\\xFMM_death_Saris.nif", "FMM\\xFMM_death_Saris.kf", "FMM\\FMM_death_Saris.kf"}},
    {"d2\\n2.NIF", {"d2\\xn2.NIF", "d2\\xn2.kf", "d2\\n2.kf"}},
    {"a.nif", {"xa.nif", "xa.kf", "a.kf"}},
    {"x\\y\\xa.nif", {"x\\y\\xxa.nif", "x\\y\\xxa.kf", "x\\y\\xa.kf"}},
    {"a.kf", {}},
    {"a.nif.bak", {}},
    {"anif", {}},
};

class CompanionNamesTest : public ::testing::TestWithParam<NamesCase> {};

TEST_P(CompanionNamesTest, SpellsTheThreeNamesFromTheMesh) {
    const auto names = CompanionNames(GetParam().mesh);
    if (GetParam().names.empty()) {
        EXPECT_FALSE(names.has_value());
    } else {
        // Must stop the test here, because the next line dereferences the optional.
        ASSERT_TRUE(names.has_value());
        EXPECT_EQ(std::vector<std::string>(names->begin(), names->end()), GetParam().names);
    }
}

INSTANTIATE_TEST_SUITE_P(Meshes, CompanionNamesTest, ::testing::ValuesIn(NAMES_CASES));

TEST(CompanionIndex, FindsCompanionsAndOwnersWithoutRegardToCase) {
    // The results below are positions in this list, so its order matters.
    const CompanionIndex index({"a.nif", "XA.KF", "xa.nif", "sub\\a.kf", "a.kf", "b.dds", "xxa.nif"});
    // Companions come in the order of CompanionNames, not of the list: xa.nif at 2, xa.kf at 1,
    // a.kf at 4. The a.kf in sub at 3 is left out.
    EXPECT_EQ(index.CompanionsOf(0), (std::vector<std::uint32_t>{2, 1, 4}));
    EXPECT_EQ(index.OwnersOf(1), (std::vector<std::uint32_t>{0, 2}));  // xa.kf of a.nif and of xa.nif
    // For xa.nif the names are xxa.nif at 6, xxa.kf, which the list lacks and which is skipped,
    // and xa.kf at 1.
    EXPECT_EQ(index.CompanionsOf(2), (std::vector<std::uint32_t>{6, 1}));
    EXPECT_EQ(index.OwnersOf(6), (std::vector<std::uint32_t>{2}));
    EXPECT_FALSE(index.IsCompanion(0));
    EXPECT_FALSE(index.IsCompanion(3));  // another folder
    EXPECT_TRUE(index.CompanionsOf(5).empty());
    EXPECT_EQ(index.Find("SUB\\A.KF"), 3u);
    EXPECT_FALSE(index.Find("c.nif").has_value());
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

TEST(BigIconName, PutsBBeforeTheFileNameInItsFolder) {
    // The separator is kept as written, slash or backslash. A name that is empty or ends in a
    // separator has no file name to prefix, so it gives no value.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"s\\fire.tga", "s\\b_fire.tga"},
        {"a/b/Tx_Frost.dds", "a/b/b_Tx_Frost.dds"},
        {"bare.dds", "b_bare.dds"},
        {"s\\", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [icon, big] : cases) EXPECT_EQ(BigIconName(icon), big) << icon;
}

}  // namespace
}  // namespace zv
