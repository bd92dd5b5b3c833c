#pragma once
// The resource usage report: the resources that no plugin uses, and who depends on each.

#include <functional>
#include <string>
#include <vector>

#include "resources/file_list.h"
#include "operations/scan_references.h"
#include "resources/nif_textures.h"
#include "tables/resource_kind.h"
#include "tables/xref_table.h"

namespace zv {

class KeepList;

// One folder's resources and who depends on each, as its scan left them: the rename table's
// entries in table order, each with its reference rows (plugin rows first, then meshes) and
// their sources.
struct UsageFolder {
    SavedScan scan;
    std::vector<bool> used;  // per entry: used by a plugin, directly or through a used mesh
};

// What the report tells: the resources of each folder, and the unused files in the order in
// which the report lists them (icons, meshes, textures).
struct UsageFacts {
    UsageFolder icons;
    UsageFolder textures;
    UsageFolder meshes;
    UsageFolder bookArt;  // empty when the mod has no BookArt folder
    UsageFolder sound;    // empty when the mod has no Sound folder
    FileList unused;  // made empty, filled with Folder\name paths
};

// Scans Icons, Meshes and Textures (in that order: the texture step follows the unused meshes),
// then BookArt and Sound where present, against the plugins and the keep list, and the textures
// also against the meshes.
// iconsDone (when given) runs once the icons' facts are complete, before the other scans.
void GatherUsage(const FileList& icons, const FileList& textures, const NifFileList& meshes, const FileList& plugins,
                 const KeepList& keep, UsageFacts& facts, const std::function<void()>& iconsDone = {});

// Adds to the unused list the folder's path of every entry of the rename table that no plugin
// uses, directly or through a mesh that the unused list already holds. Needs the reference
// scan of that folder.
void CollectUnreferenced(FileList& unused, const FileList& folderList);

// Writes one dependants block of the rename table into the report, under the label ("ICON",
// "TEXTURE" or "MESH").
void ListDependants(const char* label);

}  // namespace zv
