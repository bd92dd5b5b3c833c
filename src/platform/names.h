#pragma once
// Names compared without regard to case: A-Z folded to a-z, bytes compared as unsigned values,
// a name that ends first sorts first. Shared by the tables, the walks and the archive.

#include <cstddef>
#include <string>
#include <string_view>

namespace zv {

// A-Z folded to a-z; every other byte unchanged (no locale).
constexpr unsigned char FoldChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Negative, zero or positive as a sorts before, with or after b without regard to case.
int CompareNoCase(std::string_view a, std::string_view b);

// The same over at most n characters: equal when the first n folded characters are equal or
// both names end together before n characters.
int CompareNoCasePrefix(std::string_view a, std::string_view b, std::size_t n);

// Whether two names are equal without regard to case.
inline bool EqualNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }

// The name with A-Z folded to a-z, every other byte unchanged: two names are equal without
// regard to case exactly when their folded forms are equal, so it serves as a hash key.
std::string FoldedName(std::string_view name);

// Whether text ends with suffix without regard to case.
bool EndsWithNoCase(std::string_view text, std::string_view suffix);

}  // namespace zv
