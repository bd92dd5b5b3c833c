/*
 * Answers questions about resource names from their text alone; only the stem rule of a kind comes
 * from the folder table.
 */
#include "tables/resource_names.h"

#include <algorithm>

#include "platform/names.h"
#include "tables/mod_layout.h"

namespace zv {

std::string WithBackslashes(std::string_view name) {
    std::string result(name);
    std::replace(result.begin(), result.end(), '/', '\\');
    return result;
}

bool HasTexturesPrefix(std::string_view name) {
    return name.size() >= TEXTURES_PREFIX.size() &&
           CompareNoCasePrefix(name, TEXTURES_PREFIX, TEXTURES_PREFIX.size()) == 0;
}

std::int32_t StemLength(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || !EqualNoCase(name.substr(dot), ".dds")) return 0;
    // Drops "dds" but keeps the dot: "sword.dds" has 9 characters and gives 6.
    return static_cast<std::int32_t>(name.size() - 3);
}

// A kind without a folder row falls back to the plugin row, whose rule is false.
bool HasStemRule(ResourceKind kind) { return FolderOf(kind).stemRule; }

bool LeavesFolder(std::string_view name) {
    if (name.find(':') != std::string_view::npos) return true;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find_first_of("\\/", start);
        const std::string_view part = name.substr(start, end == std::string_view::npos ? end : end - start);
        // An empty name or a trailing separator yields an empty last part, so both are caught
        // here.
        if (part.empty() || part == "." || part == "..") return true;
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
}

}  // namespace zv
