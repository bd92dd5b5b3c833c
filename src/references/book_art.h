#pragma once
// Images inside a book's text. A BOOK record's first TEXT shows pictures with tags such as
// <IMG SRC="DU/DU_draft_ballista.dds" WIDTH="256" HEIGHT="128">; the game finds the named file
// in BookArt and then in Textures, so a texture that a tag names is used by that book.
//
// A tag is "<IMG" (any case) and a white-space character, up to the next ">"; its name lies
// between the tag's first SRC=" (any case) and the next double quote inside the tag. Names that
// are unquoted, single-quoted or empty are not read. The tag's WIDTH="n" and HEIGHT="n" give the
// size that the game also tries in the file's name when the name alone finds nothing.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Where one image name lies in a text, and the size its tag gives.
struct BookArtName {
    std::size_t offset;   // of its first character
    std::size_t length;   // never 0
    unsigned width = 0;   // the tag's WIDTH="..." (0: none, or not a number below 65536)
    unsigned height = 0;  // the tag's HEIGHT="..." likewise
};

// The image names of a book's text, one per tag, in text order.
std::vector<BookArtName> FindBookArtNames(std::string_view text);

// An image name as the rename table holds names: every "/" a backslash.
std::string BookArtLookupName(std::string_view name);

}  // namespace zv
