/*
 * Checks that CleanLine cuts a comment from its semicolon on and strips white space at both ends,
 * while a semicolon or blanks within quotes stay. Each case goes through both overloads, for a
 * char buffer and for a std::string, which must give the same result.
 */
#include "platform/clean_line.h"

#include <gtest/gtest.h>

#include <string>

namespace zv {
namespace {

struct CleanCase {
    const char* input;
    const char* result;
};

class CleanLineTest : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanLineTest, CleansInPlace) {
    std::string text = GetParam().input;
    EXPECT_EQ(std::string(CleanLine(text.data())), GetParam().result);
    EXPECT_EQ(CleanLine(std::string(GetParam().input)), GetParam().result);
}

// A quote left open holds to the end of the line, so the blanks after b stay.
INSTANTIATE_TEST_SUITE_P(Lines, CleanLineTest,
                         ::testing::Values(CleanCase{"   abc   ", "abc"},
                                           CleanCase{"abc ; a comment", "abc"},
                                           CleanCase{"   ; a comment", ""},
                                           CleanCase{"\tfoo\r\n", "foo"},
                                           CleanCase{"a \"b c\" ", "a \"b c\""},
                                           CleanCase{"\"a;b\" x ; y", "\"a;b\" x"},
                                           CleanCase{"\"a b   ", "\"a b   "},
                                           CleanCase{"\"\"", "\"\""},
                                           CleanCase{"     ", ""},
                                           CleanCase{"", ""},
                                           CleanCase{"a\v\fb \t", "a\v\fb"}));

}  // namespace
}  // namespace zv
