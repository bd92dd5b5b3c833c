#include "references/book_art.h"

#include <algorithm>

#include "platform/clean_line.h"
#include "platform/names.h"

namespace zv {
namespace {

constexpr std::string_view TAG_START = "<img";
constexpr std::string_view SOURCE_START = "src=\"";

// The position of the first occurrence of a lower-case needle in the text without regard to
// case, at or after `from`; npos when there is none.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from) {
    if (needle.size() > text.size()) return std::string_view::npos;
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
        if (EqualNoCase(text.substr(i, needle.size()), needle)) return i;
    }
    return std::string_view::npos;
}

}  // namespace

std::vector<BookArtName> FindBookArtNames(std::string_view text) {
    std::vector<BookArtName> names;
    std::size_t pos = 0;
    while ((pos = FindNoCase(text, TAG_START, pos)) != std::string_view::npos) {
        const std::size_t after = pos + TAG_START.size();
        if (after >= text.size() || !IsBlank(text[after])) {
            pos = after;
            continue;
        }
        const std::size_t end = text.find('>', after);
        if (end == std::string_view::npos) break;  // a tag never closed shows no image
        const std::string_view tag = text.substr(0, end);
        const std::size_t source = FindNoCase(tag, SOURCE_START, after);
        if (source != std::string_view::npos) {
            const std::size_t start = source + SOURCE_START.size();
            const std::size_t quote = tag.find('"', start);
            if (quote != std::string_view::npos && quote > start) names.push_back({start, quote - start});
        }
        pos = end + 1;
    }
    return names;
}

std::string BookArtLookupName(std::string_view name) {
    std::string lookup(name);
    std::replace(lookup.begin(), lookup.end(), '/', '\\');
    return lookup;
}

}  // namespace zv
