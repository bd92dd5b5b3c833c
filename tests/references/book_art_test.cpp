// Image names inside a book's text: which tags are read and where their names lie.

#include "references/book_art.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zv {
namespace {

// One book text and the names expected from it, in the order of their tags. An empty list means
// that no tag in the text counts.
struct TagCase {
    const char* name;
    std::string text;
    std::vector<std::string> names;
};

// GoogleTest calls this when it reports a parameter; without it a failure would dump the bytes of
// the struct.
void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

// Names are expected exactly as the text spells them, so "b\\c.bmp" keeps its backslash. The rows
// without names each break one condition: white space after IMG, a double-quoted value, a value
// that is not empty, or a closing bracket after it.
const TagCase TAG_CASES[] = {
    {"OneTag", R"(<DIV><IMG SRC="DU/DU_draft_ballista.dds" WIDTH="256" HEIGHT="128"><BR>)", {"DU/DU_draft_ballista.dds"}},
    {"AnyCaseAndWhiteSpace", "<img\tsrc=\"a.tga\">x<Img\nSrc=\"b\\c.bmp\">", {"a.tga", "b\\c.bmp"}},
    {"SourceNeedNotComeFirst", R"(<IMG WIDTH="1" SRC="a.dds">)", {"a.dds"}},
    {"FirstSourceOnly", R"(<IMG SRC="a.dds" SRC="b.dds">)", {"a.dds"}},
    {"NoWhiteSpaceAfterImg", R"(<IMGX SRC="a.dds"><IMG>)", {}},
    {"UnquotedSingleQuotedOrEmpty", R"(<IMG SRC=a.dds><IMG SRC='b.dds'><IMG SRC="">)", {}},
    {"SourceOutsideTheTagIsNotRead", R"(<IMG WIDTH="1"> SRC="a.dds")", {}},
    {"QuoteAfterTheTagEndsIsNotRead", R"(<IMG SRC="a.dds>" more)", {}},
    {"TagNeverClosed", R"(<IMG SRC="a.dds")", {}},
    {"OtherTagsIgnored", R"(<FONT FACE="a.dds"><IMAGE SRC="b.dds">)", {}},
};

class BookArtTags : public ::testing::TestWithParam<TagCase> {};

TEST_P(BookArtTags, FindsOneNamePerTagInTextOrder) {
    const std::string& text = GetParam().text;
    std::vector<std::string> found;
    // Cutting each name out of the text by its offset and length checks the position as well,
    // which code that replaces names in place relies on.
    for (const BookArtName& name : FindBookArtNames(text)) found.push_back(text.substr(name.offset, name.length));
    EXPECT_EQ(found, GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(Texts, BookArtTags, ::testing::ValuesIn(TAG_CASES),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(BookArtTags, ReadTheSizeThatTheTagGivesOnlyAsQuotedNumbersOfItsOwn) {
    const std::string text =
        R"(<IMG SRC="a.dds" WIDTH="256" HEIGHT="128"><IMG height="2"	width="4" SRC="b.dds">)"
        R"(<IMG SRC="c.dds" WIDTH=256 HEIGHT="x1"><IMG SRC="d.dds" XWIDTH="5" HEIGHT="99999">)"
        R"(<IMG SRC="e.dds"> WIDTH="7")";
    std::vector<std::pair<unsigned, unsigned>> sizes;
    for (const BookArtName& name : FindBookArtNames(text)) sizes.emplace_back(name.width, name.height);
    // The second tag gives height before width and still yields {4, 2}. WIDTH=256 lacks quotes,
    // "x1" is no number, XWIDTH is another attribute, 99999 is refused though all digits, and the
    // last WIDTH follows the closing bracket, so all of these read as 0.
    const std::vector<std::pair<unsigned, unsigned>> expected = {{256, 128}, {4, 2}, {0, 0}, {0, 0}, {0, 0}};
    EXPECT_EQ(sizes, expected);
}

TEST(BookArtLookupName, UsesBackslashes) { EXPECT_EQ(BookArtLookupName("DU/sub/a.dds"), "DU\\sub\\a.dds"); }

}  // namespace
}  // namespace zv
