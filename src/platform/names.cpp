/*
 * Compares and folds names byte by byte through FoldChar. CompareNoCasePrefix holds the only
 * comparison loop; CompareNoCase passes it the longer length as the limit, and EndsWithNoCase
 * compares the tail of the text.
 */
#include "platform/names.h"

#include <algorithm>

namespace zv {

int CompareNoCasePrefix(std::string_view a, std::string_view b, std::size_t n) {
    const std::size_t common = std::min({a.size(), b.size(), n});
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char ca = FoldChar(static_cast<unsigned char>(a[i]));
        const unsigned char cb = FoldChar(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // Lengths no longer matter once n characters matched: for n = 4 "Mesh01" equals "mesh02",
    // while "me" sorts before "mesh".
    if (common == n) return 0;
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

int CompareNoCase(std::string_view a, std::string_view b) {
    return CompareNoCasePrefix(a, b, std::max(a.size(), b.size()));
}

std::string FoldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = static_cast<char>(FoldChar(static_cast<unsigned char>(c)));
    return folded;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           CompareNoCase(text.substr(text.size() - suffix.size()), suffix) == 0;
}

}  // namespace zv
