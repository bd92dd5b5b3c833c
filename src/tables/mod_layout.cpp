#include "tables/mod_layout.h"

#include <string>

namespace zv {
namespace {

// Each folder's name with a backslash, in the order of MOD_FOLDERS.
const std::array<std::string, MOD_FOLDERS.size()>& PathPrefixes() {
    static const std::array<std::string, MOD_FOLDERS.size()> prefixes = [] {
        std::array<std::string, MOD_FOLDERS.size()> result;
        for (std::size_t i = 0; i < MOD_FOLDERS.size(); ++i) result[i] = std::string(MOD_FOLDERS[i].name) + '\\';
        return result;
    }();
    return prefixes;
}

}  // namespace

std::string_view FolderPathPrefix(ResourceKind kind) {
    for (std::size_t i = 0; i < MOD_FOLDERS.size(); ++i)
        if (MOD_FOLDERS[i].kind == kind) return PathPrefixes()[i];
    return PathPrefixes().back();
}

const char* PackedFoldersText() {
    static const std::string text = [] {
        std::string joined;
        std::size_t packed = 0;
        // The required folders: the optional ones are packed beside them when present.
        for (const ModFolder& folder : MOD_FOLDERS) packed += *folder.archivePrefix != '\0' && folder.required ? 1 : 0;
        std::size_t seen = 0;
        for (const ModFolder& folder : MOD_FOLDERS) {
            if (*folder.archivePrefix == '\0' || !folder.required) continue;
            if (seen > 0) joined += seen + 1 == packed ? " and " : ", ";
            joined += folder.name;
            ++seen;
        }
        return joined;
    }();
    return text.c_str();
}

}  // namespace zv
