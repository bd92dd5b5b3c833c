/*
 * Builds the type entries of a file dialog from descriptions and patterns, and recognises the
 * patterns that admit every file.
 */
#include "gui/file_filters.h"

namespace zv::gui {

std::string FilterText(const FileFilter& filter) {
    const std::string suffix = "(" + filter.pattern + ")";
    const std::string& description = filter.description;
    // The size test comes first because the unsigned subtraction would wrap for a description
    // shorter than the suffix.
    if (description.size() >= suffix.size() &&
        description.compare(description.size() - suffix.size(), suffix.size(), suffix) == 0)
        return description;
    return description + " " + suffix;
}

std::vector<std::string> FilterTexts(const std::vector<FileFilter>& filters) {
    std::vector<std::string> texts;
    texts.reserve(filters.size());
    for (const FileFilter& filter : filters) texts.push_back(FilterText(filter));
    return texts;
}

bool MatchesEveryFile(std::string_view pattern) { return pattern == "*" || pattern == "*.*"; }

}  // namespace zv::gui
