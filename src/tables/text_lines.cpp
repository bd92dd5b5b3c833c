#include "tables/text_lines.h"

namespace zv {

bool TextLines::Next(std::string& piece) {
    piece.clear();
    const std::size_t size = data_.size();
    while (pos_ < size && piece.size() < MAX_LINE_PIECE) {
        char c = static_cast<char>(data_[pos_++]);
        // Text mode: a carriage return in front of a line feed belongs to the line end.
        if (c == '\r' && pos_ < size && data_[pos_] == '\n') {
            c = '\n';
            ++pos_;
        }
        piece.push_back(c);
        if (c == '\n') break;
    }
    return !piece.empty();
}

}  // namespace zv
