/*
 * Checks how TextLines cuts a block of bytes into pieces, by collecting the pieces until Next
 * reports the end and comparing them with the expected list.
 */
#include "tables/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv {
namespace {

std::vector<std::string> Pieces(const std::string& text) {
    const std::vector<std::uint8_t> data(text.begin(), text.end());
    TextLines lines(data);
    std::vector<std::string> pieces;
    std::string piece;
    while (lines.Next(piece)) pieces.push_back(piece);
    return pieces;
}

using Lines = std::vector<std::string>;

// CR LF becomes a single LF, while a CR without an LF right after it stays.
TEST(TextLines, SplitsAsATextModeReaderDoes) {
    // A piece holds at most 998 characters, line end included: 997 and the LF fit, but after 998
    // the LF becomes a piece of its own.
    const std::string x998(998, 'x');
    const std::string x997(997, 'x');
    const struct {
        const char* title;
        std::string text;
        Lines pieces;
    } cases[] = {
        {"empty", "", {}},
        {"lf", "a\nb\n", {"a\n", "b\n"}},
        {"crlf", "a\r\nb\r\n", {"a\n", "b\n"}},
        {"mixed", "a\r\nb\nc", {"a\n", "b\n", "c"}},
        {"last line without end", "a\nb", {"a\n", "b"}},
        {"lone cr stays", "a\rb\r\r\nc\r", {"a\rb\r\n", "c\r"}},
        {"blank lines", "\n\r\n\n", {"\n", "\n", "\n"}},
        {"997 and crlf fit one read", x997 + "\r\nz", {x997 + "\n", "z"}},
        {"998 leave the line end to the next read", x998 + "\nz", {x998, "\n", "z"}},
        {"long line in pieces", x998 + x998 + "yy\n", {x998, x998, "yy\n"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Pieces(c.text), c.pieces) << c.title;
}

}  // namespace
}  // namespace zv
