#pragma once
// The layout of a mod folder: its resource folders and the plugin folder beside them. Adding a
// resource folder is one row of MOD_FOLDERS.

#include <array>
#include <cstddef>
#include <string_view>

#include "tables/resource_kind.h"

namespace zv {

// One folder of a mod folder.
struct ModFolder {
    const char* name;           // as the texts spell it: "Icons"
    ResourceKind kind;          // the kind of its files and of its rename table entries
    bool walked;                // whether its subfolders are walked
    const char* archivePrefix;  // how an archive's names below it begin ("icons\\"); "" when not packed
    bool stemRule;              // whether a ".dds" name is found by its stem, whatever its extension
    unsigned checkRank;         // when a command checks that the folder exists, 0 first (required ones)
    bool required;              // a command refuses a mod folder without it; else it may be absent
};

// The folders of a mod folder, in the order the commands scan them and the texts list them:
// the resource folders, then the plugins. The optional folders come after the required resource
// folders, so that a mod without them lists, scans and packs exactly what it did before.
inline constexpr std::array<ModFolder, 6> MOD_FOLDERS = {{
    {"Icons", KIND_ICONS, true, "icons\\", true, 2, true},
    {"Textures", KIND_TEXTURES, true, "textures\\", true, 0, true},
    {"Meshes", KIND_MESHES, true, "meshes\\", false, 1, true},
    {"BookArt", KIND_BOOKART, true, "bookart\\", true, 4, false},
    {"Sound", KIND_SOUND, true, "sound\\", false, 5, false},
    {"Plugins", KIND_PLUGINS, false, "", false, 3, true},
}};

// How many of the folders are resource folders (the first ones of MOD_FOLDERS).
inline constexpr std::size_t RESOURCE_FOLDER_COUNT = MOD_FOLDERS.size() - 1;

// The resource folders, in scan order.
inline constexpr std::array<ModFolder, RESOURCE_FOLDER_COUNT> RESOURCE_FOLDERS = [] {
    std::array<ModFolder, RESOURCE_FOLDER_COUNT> folders{};
    for (std::size_t i = 0; i < folders.size(); ++i) folders[i] = MOD_FOLDERS[i];
    return folders;
}();

// How many of the folders a mod folder must have.
inline constexpr std::size_t REQUIRED_FOLDER_COUNT = [] {
    std::size_t count = 0;
    for (const ModFolder& folder : MOD_FOLDERS) count += folder.required ? 1 : 0;
    return count;
}();

// The plugin folder.
inline constexpr const ModFolder& PLUGIN_FOLDER = MOD_FOLDERS.back();

// How many resource folders a mod folder may lack.
inline constexpr std::size_t OPTIONAL_FOLDER_COUNT = MOD_FOLDERS.size() - REQUIRED_FOLDER_COUNT;

// The resource folders that a mod folder may lack, in scan order: each command scans them after
// the required ones, and only when they are there.
inline constexpr std::array<ResourceKind, OPTIONAL_FOLDER_COUNT> OPTIONAL_KINDS = [] {
    std::array<ResourceKind, OPTIONAL_FOLDER_COUNT> kinds{};
    std::size_t count = 0;
    for (const ModFolder& folder : MOD_FOLDERS)
        if (!folder.required) kinds[count++] = folder.kind;
    return kinds;
}();

// The folders that a command checks exist (the required ones), in the order it checks them.
inline constexpr std::array<const ModFolder*, REQUIRED_FOLDER_COUNT> CHECKED_FOLDERS = [] {
    std::array<const ModFolder*, REQUIRED_FOLDER_COUNT> order{};
    for (const ModFolder& folder : MOD_FOLDERS)
        if (folder.required) order[folder.checkRank] = &folder;
    return order;
}();

// The folder of a kind.
constexpr const ModFolder& FolderOf(ResourceKind kind) {
    for (const ModFolder& folder : MOD_FOLDERS)
        if (folder.kind == kind) return folder;
    return PLUGIN_FOLDER;
}

// The folder's name followed by a backslash: how a path below it begins ("Plugins\\").
std::string_view FolderPathPrefix(ResourceKind kind);

// The packed folders' names joined for a message: "Icons, Textures and Meshes".
const char* PackedFoldersText();

}  // namespace zv
