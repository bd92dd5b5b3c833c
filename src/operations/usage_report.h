#pragma once
// The resource usage report: the resources that no plugin uses, and who depends on each.

#include "resources/file_list.h"

namespace zv {

// Adds to the unused list the folder's path of every entry of the rename table that no plugin
// uses, directly or through a mesh that the unused list already holds. Needs the reference
// scan of that folder.
void CollectUnreferenced(FileList& unused, const FileList& folderList);

// Writes one dependants block of the rename table into the report, under the label ("ICON",
// "TEXTURE" or "MESH").
void ListDependants(const char* label);

}  // namespace zv
