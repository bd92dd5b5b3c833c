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

// The number of a tag's attribute written as name="digits" after a white-space character (the
// attribute given as `name="` in small letters); 0 when the tag has none or it is no number below
// 65536.
unsigned TagNumber(std::string_view tag, std::string_view attribute) {
    std::size_t at = 0;
    while ((at = FindNoCase(tag, attribute, at)) != std::string_view::npos && (at == 0 || !IsBlank(tag[at - 1]))) ++at;
    if (at == std::string_view::npos) return 0;
    unsigned value = 0;
    std::size_t i = at + attribute.size();
    const std::size_t first = i;
    for (; i < tag.size() && tag[i] >= '0' && tag[i] <= '9'; ++i) {
        value = value * 10 + static_cast<unsigned>(tag[i] - '0');
        if (value > 65535) return 0;
    }
    return i > first && i < tag.size() && tag[i] == '"' ? value : 0;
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
            if (quote != std::string_view::npos && quote > start) {
                const std::string_view attributes = text.substr(pos, end - pos);
                names.push_back({start, quote - start, TagNumber(attributes, "width=\""),
                                 TagNumber(attributes, "height=\"")});
            }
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
