#pragma once
// Small texts made from the system's paths: a path's file name, the folders on its way.

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/names.h"

namespace zv {

// The part of a stored path after its last backslash (the whole path when it has none).
inline std::string FileNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('\\');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Adds the folders on the way to a stored path below its resource folder (for Textures\a\b\c.dds:
// Textures\a and Textures\a\b), keyed by their folded names; the resource folder itself is never
// one of them.
inline void AddFoldersBelowTop(const std::string& path, std::map<std::string, std::string>& folders) {
    const std::size_t top = path.find('\\');
    if (top == std::string::npos) return;
    for (std::size_t cut = path.find('\\', top + 1); cut != std::string::npos; cut = path.find('\\', cut + 1))
        folders.try_emplace(FoldedName(path.substr(0, cut)), path.substr(0, cut));
}

// Orders folders so that each comes before those that hold it (deepest first, otherwise as
// they were): the order in which emptied folders can be removed.
inline void SortDeepestFirst(std::vector<std::string>& folders) {
    const auto depth = [](const std::string& folder) { return std::count(folder.begin(), folder.end(), '\\'); };
    std::stable_sort(folders.begin(), folders.end(),
                     [&](const std::string& a, const std::string& b) { return depth(a) > depth(b); });
}

}  // namespace zv
