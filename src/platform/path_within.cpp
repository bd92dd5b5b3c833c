/*
 * Decides whether a path lies inside given folders, partly by asking the file system and partly by
 * spelling alone. The file system checks climb from the path to its nearest existing folder, since
 * the path itself may not exist yet, then go up level by level and compare with SameFile instead
 * of by text. PathMayLieWithin says yes on one hit from several starting points, while
 * PathStaysWithin relies on a single climb. The spelling checks at the end do not touch the disk.
 */
#include "platform/path_within.h"

#include "platform/fs.h"

namespace zv::platform {
namespace {

// Folder levels walked up before giving up (a loop of links).
constexpr int MAX_FOLDER_LEVELS = 4096;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Whether an existing path is one of the folders (also through a link or another spelling).
bool IsOneOf(std::string_view path, std::span<const std::string> folders) {
    for (const std::string& folder : folders)
        if (SameFile(path, folder)) return true;
    return false;
}

// The folder above one as spelled; nothing at the top of the path or above a "..", whose folder
// the file system chooses.
std::optional<std::string> SpelledParent(const std::string& folder) {
    const std::string_view last = LastComponent(folder);
    if (last.empty() || last == "..") return std::nullopt;
    std::string up = ParentOf(folder);
    if (up == folder) return std::nullopt;
    return up;
}

}  // namespace

std::string ParentOf(std::string_view path) {
    std::size_t end = path.size();
    while (end > 0 && IsSeparator(path[end - 1])) --end;
    // The separator stays in the result: "a\b\" gives "a\", "a" gives "." and "\" gives itself,
    // which callers use to notice the top.
    std::size_t cut = end;
    while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
    if (cut == 0) return end == 0 && !path.empty() ? std::string(path) : std::string(".");  // the root is its own folder
    return std::string(path.substr(0, cut));
}

std::string_view LastComponent(std::string_view path) {
    std::size_t end = path.size();
    while (end > 0 && IsSeparator(path[end - 1])) --end;
    std::size_t cut = end;
    while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
    return path.substr(cut, end - cut);
}

std::optional<std::string> NearestExistingFolder(std::string_view path) {
    return NearestExistingFolder(path, [](std::string_view) { return false; });
}

std::optional<std::string> NearestExistingFolder(std::string_view path,
                                                 const std::function<bool(std::string_view)>& knownMissing) {
    std::string folder = ParentOf(path);
    // Asking knownMissing first spares a lookup on disk. For "x\y\z.txt" with neither folder
    // present, the walk tries "x\y\", then "x\", then ".".
    while (knownMissing(folder) || !IsDirectory(folder)) {
        const std::string_view last = LastComponent(folder);
        const std::string up = ParentOf(folder);
        if (last.empty() || last == "." || last == ".." || up == folder) return std::nullopt;
        folder = up;
    }
    return folder;
}

bool FolderLiesWithin(std::string_view existingFolder, std::span<const std::string> folders) {
    std::string folder(existingFolder);
    for (int level = 0; level < MAX_FOLDER_LEVELS; ++level) {
        if (IsOneOf(folder, folders)) return true;
        std::string up = folder + "\\..";
        // At the root ".." is the root again, so finding the same folder twice ends the climb.
        if (!IsDirectory(up) || SameFile(up, folder)) return false;
        folder = std::move(up);
    }
    return false;
}

bool PathMayLieWithin(std::string_view path, std::span<const std::string> folders) {
    if (Exists(path) && IsOneOf(path, folders)) return true;
    // Each folder in the spelled path starts a climb of its own, so a hit that the nearest
    // folder's climb misses can still be found.
    for (std::optional<std::string> folder = NearestExistingFolder(path); folder; folder = SpelledParent(*folder))
        if (FolderLiesWithin(*folder, folders)) return true;
    return false;
}

bool PathStaysWithin(std::string_view path, std::string_view folder) {
    const std::optional<std::string> nearest = NearestExistingFolder(path);
    const std::string folders[] = {std::string(folder)};
    return nearest && FolderLiesWithin(*nearest, folders);
}

bool StaysBelowBySpelling(std::string_view path) {
    if (path.empty() || IsSeparator(path.front()) || path.find(':') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        // Whole components are compared, so "a..b" passes while "a\..\b" is refused, although it
        // would stay below.
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool HasNameEndingInDotOrSpace(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        const std::string_view part = path.substr(start, end - start);
        // Windows drops such endings, so "a.txt." would open "a.txt". A ".." is reported too,
        // since just "." is exempt.
        if (!part.empty() && part != "." && (part.back() == '.' || part.back() == ' ')) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace zv::platform
