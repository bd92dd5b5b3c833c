#pragma once
// The folders that a rename or a delete leaves empty, below the resource folders: removed by the
// command and made again by undo.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/fs.h"

namespace zv {

// Adds the folders on the way to a stored path below its resource folder (for Textures\a\b\c.dds:
// Textures\a and Textures\a\b), keyed by their folded names; the resource folder itself is never
// one of them.
void AddFoldersBelowTop(const std::string& path, std::map<std::string, std::string>& folders);

// Of the candidate folders (folded name to spelling), those that hold nothing once the command's
// files have gone: each entry a folder left empty too, or an entry that goes (goes(entry, its
// path)); a folder that stays (stays(its folded name)) is never empty, nor one that cannot be
// listed. Deepest first, the order in which they can be removed.
std::vector<std::string> LeftEmptyAmong(
    const std::map<std::string, std::string>& candidates,
    const std::function<bool(const platform::DirEntry& entry, const std::string& path)>& goes,
    const std::function<bool(const std::string& folded)>& stays);

}  // namespace zv
