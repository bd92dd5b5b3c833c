#pragma once
// Whether a path lies inside a folder: asked by the archive before it is written (never into a
// folder that it packs) and by the extraction before each file (never out of the target folder).
// Paths are spelled as the system spells them (backslashes or slashes, relative or absolute);
// links and ".." are resolved by the file system itself, never by reading the text alone.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zv::platform {

// The folder part of a path as spelled, with its separator ("." for a bare name).
std::string ParentOf(std::string_view path);

// The last component of a path as spelled, without trailing separators.
std::string_view LastComponent(std::string_view path);

// The nearest existing folder that would hold the path: folders that do not exist yet are passed
// over by their spelling. Nothing when a missing folder is followed by "." or "..", which no file
// system resolves.
std::optional<std::string> NearestExistingFolder(std::string_view path);

// NearestExistingFolder where the caller knows some folders to be missing in every spelling
// (knownMissing(folder) is true): those are passed over without asking the system.
std::optional<std::string> NearestExistingFolder(std::string_view path,
                                                 const std::function<bool(std::string_view)>& knownMissing);

// Whether an existing folder is one of the folders or lies below one where the file system puts
// it: its parents are followed up to the root, so that links and ".." count as the system sees
// them. Folders that do not exist contain nothing.
bool FolderLiesWithin(std::string_view existingFolder, std::span<const std::string> folders);

// Whether a path, existing or not, is one of the folders or would lie below one under any reading:
// where the file system puts it, and where each folder that its spelling names lies. A link inside
// one of the folders thus counts as inside, wherever it points.
bool PathMayLieWithin(std::string_view path, std::span<const std::string> folders);

// Whether a file written at the path would land inside the folder as the file system places it:
// the nearest existing folder that would hold it lies within the folder. A link on the way that
// leads elsewhere takes the path out.
bool PathStaysWithin(std::string_view path, std::string_view folder);

// Whether a relative path stays below the folder it is taken from by its spelling alone: not
// empty, not absolute, no drive (no ":" at all), no ".." among its components.
bool StaysBelowBySpelling(std::string_view path);

// Whether a component of a path (other than ".") ends in a dot or a space: Windows drops those,
// so that "..." or ".. " would name the folder above, and "a." the file "a". Refused on every
// system, so that a name means the same everywhere.
bool HasNameEndingInDotOrSpace(std::string_view path);

}  // namespace zv::platform
