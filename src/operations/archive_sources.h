// The files that an archive's names stand for below a folder: Icons, Textures and Meshes with
// their capitals, found without regard to case.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs.h"
#include "tables/mod_layout.h"

namespace zv {

// The folders that an archive packs (those with an archive prefix), in the order their files are
// listed.
inline constexpr auto PACKED_FOLDERS = [] {
    std::array<const char*, RESOURCE_FOLDER_COUNT> names{};
    std::size_t count = 0;
    for (const ModFolder& folder : MOD_FOLDERS)
        if (*folder.archivePrefix != '\0') names[count++] = folder.name;
    return names;
}();

// The path below a folder that a stored name stands for, its packed folder with capitals
// (textures\sub\a.dds below x: x\Textures\sub\a.dds); the folder "." is left out.
std::string SourcePath(std::string_view folder, std::string_view storedName);

// Every file below the folder's Icons, Textures and Meshes, as walked (folder\Icons\...).
std::vector<std::string> ListSourceFiles(const std::string& folder);

// A walked file's name as an archive would store it, before lower-casing (Icons\sub\a.dds).
std::string_view StoredNameOf(std::string_view folder, std::string_view file);

// What the folders of an extraction's targets hold, each folder listed once however many targets
// it takes: a name looked up in a listing costs no resolution of its path.
class TargetFolders {
public:
    // The existing entry at the path (its name in any case), or none.
    const platform::DirEntry* Find(std::string_view path);
    // The first folder on the way from the folder to the target that exists as a file, or nothing.
    std::optional<std::string> FileOnTheWay(std::string_view folder, std::string_view target);

private:
    std::map<std::string, std::map<std::string, platform::DirEntry>> listings_;  // by folder, folded name
};

// A folder of the stored name that is itself a stored name (a\b stored beside a\b\c.dds), or
// empty.
std::string FolderThatIsAFile(std::string_view name, const std::set<std::string>& names);

// A stored name as the file system reads it: separators as backslashes, empty and "." parts
// left out, its case kept (FoldedName of it compares names as the file system does).
std::string CleanName(std::string_view name);

// Why a stored name cannot be extracted into a target folder whose path from the root is
// targetLength bytes long, whatever the target holds: it leaves the target, names a folder or no
// file, lies outside the packed resource folders, or is too long for the file system with the
// temporary file's name that its writing takes. Empty when it can be.
std::string ExtractNameProblem(std::string_view name, std::string_view folder, std::size_t targetLength);

}  // namespace zv
