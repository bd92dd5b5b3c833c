#pragma once
// Resource names inside plugins: the reference collector and the updater.

#include <string>

namespace zv {

// Counts the resource names of one plugin (folderPrefix "Plugins\\", fileName) in the rename
// table and appends one reference row for each.
void CollectPluginReferences(const std::string& folderPrefix, const std::string& fileName);

// Gives every resource name of one plugin that the rename table renames its new name, marks
// the plugin's header and writes it back.
void UpdatePluginReferences(const std::string& folderPrefix, const std::string& fileName);

}  // namespace zv
