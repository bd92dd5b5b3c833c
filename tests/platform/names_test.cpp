/*
 * Checks case-blind comparison of whole strings, prefixes and endings against literal expected
 * results.
 */
#include "platform/names.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

struct CompareCase {
    const char* a;
    const char* b;
    // Expected sign of CompareNoCase(a, b): -1, 0 or 1. The size of the result is left open.
    int sign;
};

class CompareNoCaseTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareNoCaseTest, FoldsOnlyCapitalsAndComparesUnsigned) {
    const CompareCase& c = GetParam();
    const int r = CompareNoCase(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    // Swapping the arguments must flip the sign, so each pair also tests the opposite order.
    const int back = CompareNoCase(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign);
}

INSTANTIATE_TEST_SUITE_P(Names, CompareNoCaseTest,
                         ::testing::Values(CompareCase{"a.dds", "A.DDS", 0},
                                           CompareCase{"A_b.dds", "ab.dds", -1},  // '_' below 'b'
                                           CompareCase{"sub\\a", "suba", -1},     // '\' below 'a'
                                           CompareCase{"ab", "abc", -1},          // shorter first
                                           CompareCase{"\xe9", "z", 1},           // unsigned bytes
                                           CompareCase{"[", "Z", -1},             // Z folds to z, above [
                                           CompareCase{"", "", 0}));

TEST(CompareNoCasePrefix, StopsAfterNCharacters) {
    // The first six characters, "sub\a.", are equal but for case, so the different extensions must
    // not count.
    EXPECT_EQ(CompareNoCasePrefix("sub\\a.dds", "SUB\\A.BMP", 6), 0);
    EXPECT_EQ(CompareNoCasePrefix("sub\\a.", "sub\\a.", 6), 0);
    // The left text ends after five characters, inside the six compared, and so sorts first.
    EXPECT_LT(CompareNoCasePrefix("sub\\a", "sub\\a.", 6), 0);
    EXPECT_EQ(CompareNoCasePrefix("ab", "AB", 6), 0);  // both end before n
    EXPECT_TRUE(EndsWithNoCase("x.DDS", ".dds"));
    // The text is one character shorter than the ending asked for.
    EXPECT_FALSE(EndsWithNoCase("dds", ".dds"));
}

}  // namespace
}  // namespace zv
