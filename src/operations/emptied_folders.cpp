/*
 * Works out which folders a command would leave with nothing in them. One function gathers
 * candidate folders from stored paths, keyed by folded name; the other walks each candidate's tree
 * on disk, asks the caller's two predicates what stays and what goes, and returns the removable
 * folders. Nothing is deleted here.
 */
#include "operations/emptied_folders.h"

#include <algorithm>
#include <unordered_map>

#include "platform/names.h"

namespace zv {

void AddFoldersBelowTop(const std::string& path, std::map<std::string, std::string>& folders) {
    const std::size_t top = path.find('\\');
    if (top == std::string::npos) return;
    // The last part of the path is never added; try_emplace keeps the first spelling met for a
    // folder.
    for (std::size_t cut = path.find('\\', top + 1); cut != std::string::npos; cut = path.find('\\', cut + 1))
        folders.try_emplace(FoldedName(path.substr(0, cut)), path.substr(0, cut));
}

std::vector<std::string> LeftEmptyAmong(
    const std::map<std::string, std::string>& candidates,
    const std::function<bool(const platform::DirEntry& entry, const std::string& path)>& goes,
    const std::function<bool(const std::string& folded)>& stays) {
    // Shared by all candidates, so a folder reached again, directly or through its parent, is not
    // listed twice.
    std::unordered_map<std::string, bool> known;  // folded folder to whether it is left empty
    std::function<bool(const std::string&)> leftEmpty = [&](const std::string& folder) {
        const std::string key = FoldedName(folder);
        if (const auto found = known.find(key); found != known.end()) return found->second;
        bool empty = false;
        if (!stays(key)) {
            if (const auto entries = platform::ListDirectory(folder)) {
                // A folder without entries counts as empty, since all_of over nothing is true.
                empty = std::all_of(entries->begin(), entries->end(), [&](const platform::DirEntry& entry) {
                    const std::string path = folder + "\\" + entry.name;
                    return entry.type == platform::EntryType::Directory ? leftEmpty(path) : goes(entry, path);
                });
            }
        }
        known.emplace(key, empty);
        return empty;
    };
    std::vector<std::string> folders;
    for (const auto& [key, folder] : candidates)
        if (leftEmpty(folder)) folders.push_back(folder);
    const auto depth = [](const std::string& folder) { return std::count(folder.begin(), folder.end(), '\\'); };
    // A subfolder has more backslashes than its parent, so it comes first.
    std::stable_sort(folders.begin(), folders.end(),
                     [&](const std::string& a, const std::string& b) { return depth(a) > depth(b); });
    return folders;
}

}  // namespace zv
