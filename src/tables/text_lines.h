#pragma once
// A text file's lines as a text-mode reader sees them, in pieces of bounded length.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zv {

// The most characters one read of a configuration line takes (a buffer of 999 bytes); the rest
// of a longer line comes as the next piece.
inline constexpr std::size_t MAX_LINE_PIECE = 998;

// Splits file bytes into lines: CR LF counts as one line feed, a line ends after its line feed,
// and a line longer than the piece size is handed out in several pieces, each one a line.
class TextLines {
public:
    explicit TextLines(const std::vector<std::uint8_t>& data) : data_(data) {}

    // The next piece, its line feed included when it has one. False at the end of the data.
    bool Next(std::string& piece);

private:
    const std::vector<std::uint8_t>& data_;
    std::size_t pos_ = 0;
};

}  // namespace zv
