#pragma once
// The folder index: for a command that looks up many names in folder trees and creates, moves
// and removes nothing there meanwhile. While one lives, on the thread that made it, every folder
// is listed at most once however many names are looked up in it: ListDirectory and the
// case-insensitive step of a path's resolution take their listings from it. Its own look-up
// finds a name without regard to case through every case variant of each folder on the way
// (Textures\du\a.dds also in a folder DU beside du), where a resolved path takes one.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/fs.h"

namespace zv::platform {

class FolderIndex {
public:
    FolderIndex();
    ~FolderIndex();
    FolderIndex(const FolderIndex&) = delete;
    FolderIndex& operator=(const FolderIndex&) = delete;

    // The one that lives on this thread, or none.
    static FolderIndex* Current();

    // The entries of a native folder, listed at the first request (sorted as ListDirectory sorts
    // them); none when it cannot be listed. The empty path is the working directory.
    const std::vector<DirEntry>* Listing(const std::string& nativeFolder);

    // The entry of a native folder whose name equals the given one without regard to case, the
    // smallest by byte order; none when there is none.
    const DirEntry* FindNoCase(const std::string& nativeFolder, std::string_view name);

    // The entry of a native folder that a path's resolution takes for the name: the one spelled
    // so, else the smallest by byte order of those equal to it without regard to case; none when
    // there is none.
    const DirEntry* FindAsResolved(const std::string& nativeFolder, std::string_view name);

    // An entry found below a folder.
    struct Found {
        std::string native;  // its native path
        DirEntry entry;
    };
    // The entry at a relative path below a native folder (components separated by backslashes or
    // slashes), each component taken without regard to case in every case variant of the folder
    // above it: the variants as spelled first, then by byte order. Every folder on the way must be
    // a folder (a link to one counts). None when nothing has that name, and for a path with "."
    // or ".." components, which the index does not follow.
    std::optional<Found> Find(const std::string& nativeFolder, std::string_view relative);

private:
    struct Listed {
        std::optional<std::vector<DirEntry>> entries;
        std::unordered_multimap<std::string, std::size_t> byFolded;  // folded name to entries' indices
    };
    Listed& ListOnce(const std::string& nativeFolder);
    // Of a listing's entries equal to name without regard to case, the one spelled so when
    // spelledFirst, else the smallest by byte order; none when there is none.
    static const DirEntry* Smallest(const Listed& listed, std::string_view name, bool spelledFirst);

    std::unordered_map<std::string, Listed> listings_;  // by native folder
    FolderIndex* previous_;
};

}  // namespace zv::platform
