#pragma once
// Renaming and moving resource files by the rename table, planned whole before any file is
// touched.

#include <cstdint>
#include <string>
#include <vector>

#include "resources/file_list.h"

namespace zv {

// One file of a folder list that the rename table moves.
struct PlannedMove {
    std::uint32_t item;   // the file's index in its folder list
    std::uint32_t entry;  // the rename table entry that renames it
    std::string target;   // the list's folder, a backslash and the entry's new name
};

// The moves of the three rename steps, each in list order.
struct RenamePlan {
    std::vector<PlannedMove> textures;
    std::vector<PlannedMove> icons;
    std::vector<PlannedMove> meshes;
};

// Matches every file of the three lists against the rename table entries of its own kind and
// checks each target, in step order: a target that exists (without regard to case), that an
// earlier move takes, or whose folder cannot be made ends the run before anything changed.
RenamePlan PlanRenames(const FileList& textures, const FileList& icons, const FileList& meshes);

// Carries out one step's moves, logging each: creates the missing folders of a target level by
// level, moves the file (never over an existing one) and counts the rename on its entry.
void RenameFolderFiles(const FileList& list, const char* label, const std::vector<PlannedMove>& moves);

}  // namespace zv
