// The files that an archive's names stand for below a folder: Icons, Textures and Meshes with
// their capitals, found without regard to case.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folder_index.h"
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

// The files and folders below a folder, looked up in the folder index that lives on this thread
// (each folder listed once however many names it answers), without regard to case through every
// case variant of each folder: an archive's textures\du\a.dds is found in Textures\DU too.
// Where no index lives on the thread, the lookup makes one for its own life.
class FolderLookup {
public:
    explicit FolderLookup(std::string folder);
    ~FolderLookup();
    FolderLookup(const FolderLookup&) = delete;
    FolderLookup& operator=(const FolderLookup&) = delete;
    // The existing entry at a path below the folder (spelled with the folder in front, as
    // SourcePath gives it), or none.
    std::optional<platform::FolderIndex::Found> Find(std::string_view path);
    // The existing entry that a stored name stands for below the folder, or none.
    std::optional<platform::FolderIndex::Found> FindStored(std::string_view storedName);
    // The first folder on the way from the folder to the target that exists as a file, or nothing.
    std::optional<std::string> FileOnTheWay(std::string_view target);

private:
    std::unique_ptr<platform::FolderIndex> own_;  // first: made before the folder is resolved
    platform::FolderIndex* index_;
    std::string folder_;
    std::string native_;  // the folder's native path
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
