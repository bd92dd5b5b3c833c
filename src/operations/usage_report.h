#pragma once
// The resource usage report: the resources that no plugin uses, and who depends on each.

#include <string>
#include <vector>

#include "resources/file_list.h"
#include "resources/nif_textures.h"
#include "tables/resource_kind.h"
#include "tables/xref_table.h"

namespace zv {

class KeepList;

// One dependant of a resource: a reference row of the scan.
struct UsageDependant {
    ResourceKind sourceKind;  // KIND_PLUGINS or KIND_MESHES
    std::string text;         // the row's text, as the text report shows it
    XrefSource source;        // what the text stands for
};

// One resource file of the report.
struct UsageResource {
    std::string name;  // relative to its folder
    bool used = true;  // used by a plugin, directly or through a used mesh
    std::vector<UsageDependant> dependants;  // in row order: plugin rows first, then meshes
};

// What the report tells: the resources of each folder in table order, and the unused files in
// the order in which the report lists them (icons, meshes, textures).
struct UsageFacts {
    std::vector<UsageResource> icons;
    std::vector<UsageResource> textures;
    std::vector<UsageResource> meshes;
    FileList unused;  // made empty, filled with Folder\name paths
};

// Scans Icons, Meshes and Textures (in that order: the texture step follows the unused meshes)
// against the plugins and the keep list, and the textures also against the meshes.
void GatherUsage(const FileList& icons, const FileList& textures, const NifFileList& meshes, const FileList& plugins,
                 const KeepList& keep, UsageFacts& facts);

// Adds to the unused list the folder's path of every entry of the rename table that no plugin
// uses, directly or through a mesh that the unused list already holds. Needs the reference
// scan of that folder.
void CollectUnreferenced(FileList& unused, const FileList& folderList);

// Writes one dependants block of the rename table into the report, under the label ("ICON",
// "TEXTURE" or "MESH").
void ListDependants(const char* label);

}  // namespace zv
