/*
 * Answers name look-ups from folder listings kept in memory, one for each native path string asked
 * for. Every look-up goes through ListOnce, which lists a folder at the first request and groups
 * its entries by folded name; the look-ups then choose among the entries of one group. Listings
 * are not refreshed, so a later change on disk goes unseen. Indexes on one thread nest through
 * currentIndex and must end in the reverse order of their making, on that thread.
 */
#include "platform/folder_index.h"

#include <algorithm>

#include "platform/fs_native.h"
#include "platform/names.h"

namespace zv::platform {
namespace {

thread_local FolderIndex* currentIndex = nullptr;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// An empty or "." folder adds no prefix, and a folder that ends in a separator, such as a root,
// gets no second one.
std::string JoinNative(const std::string& folder, std::string_view name) {
    if (folder.empty() || folder == ".") return std::string(name);
    std::string path = folder;
    if (path.back() != native::SEPARATOR && !IsSeparator(path.back())) path += native::SEPARATOR;
    path += name;
    return path;
}

}  // namespace

FolderIndex::FolderIndex() : previous_(currentIndex) { currentIndex = this; }

FolderIndex::~FolderIndex() { currentIndex = previous_; }

FolderIndex* FolderIndex::Current() { return currentIndex; }

// A failed listing is remembered too, as empty entries, and not tried again. The returned
// reference stays valid while other folders are added, since the map's elements do not move.
FolderIndex::Listed& FolderIndex::ListOnce(const std::string& nativeFolder) {
    const std::string key = nativeFolder.empty() ? std::string(".") : nativeFolder;
    auto [listed, isNew] = listings_.try_emplace(key);
    if (isNew) {
        listed->second.entries = native::ListFolder(key);
        if (listed->second.entries) {
            const std::vector<DirEntry>& entries = *listed->second.entries;
            listed->second.byFolded.reserve(entries.size());
            for (std::size_t i = 0; i < entries.size(); ++i) listed->second.byFolded.emplace(FoldedName(entries[i].name), i);
        }
    }
    return listed->second;
}

const std::vector<DirEntry>* FolderIndex::Listing(const std::string& nativeFolder) {
    const Listed& listed = ListOnce(nativeFolder);
    return listed.entries ? &*listed.entries : nullptr;
}

const DirEntry* FolderIndex::FindNoCase(const std::string& nativeFolder, std::string_view name) {
    return Smallest(ListOnce(nativeFolder), name, false);
}

const DirEntry* FolderIndex::FindAsResolved(const std::string& nativeFolder, std::string_view name) {
    return Smallest(ListOnce(nativeFolder), name, true);
}

const DirEntry* FolderIndex::Smallest(const Listed& listed, std::string_view name, bool spelledFirst) {
    if (!listed.entries) return nullptr;
    const DirEntry* best = nullptr;
    const auto [first, last] = listed.byFolded.equal_range(FoldedName(name));
    for (auto it = first; it != last; ++it) {
        const DirEntry& entry = (*listed.entries)[it->second];
        if (spelledFirst && entry.name == name) return &entry;
        // Equal keys come in no set order, so the whole group is compared: of A.dds and a.dds,
        // A.dds wins unless a.dds was asked for with spelledFirst.
        if (best == nullptr || entry.name < best->name) best = &entry;
    }
    return best;
}

std::optional<FolderIndex::Found> FolderIndex::Find(const std::string& nativeFolder, std::string_view relative) {
    std::vector<Found> candidates;  // the variants reached so far, in the order they are preferred
    // The start folder is marked a directory so that it passes the check below.
    candidates.push_back({nativeFolder, {std::string(), true, EntryType::Directory}});
    std::size_t pos = 0;
    bool any = false;
    while (pos < relative.size()) {
        std::size_t end = pos;
        while (end < relative.size() && !IsSeparator(relative[end])) ++end;
        const std::string_view part = relative.substr(pos, end - pos);
        pos = end + 1;
        // Leading, doubled and trailing separators are skipped.
        if (part.empty()) continue;
        if (part == "." || part == "..") return std::nullopt;
        any = true;
        const std::string folded = FoldedName(part);
        std::vector<Found> next;
        for (const Found& folder : candidates) {
            if (!folder.entry.isDirectory) continue;
            const Listed& listed = ListOnce(folder.native);
            if (!listed.entries) continue;
            std::vector<const DirEntry*> matches;
            const auto [first, last] = listed.byFolded.equal_range(folded);
            for (auto it = first; it != last; ++it) matches.push_back(&(*listed.entries)[it->second]);
            std::sort(matches.begin(), matches.end(), [part](const DirEntry* a, const DirEntry* b) {
                const bool aSpelled = a->name == part;
                const bool bSpelled = b->name == part;
                return aSpelled != bSpelled ? aSpelled : a->name < b->name;
            });
            for (const DirEntry* match : matches) next.push_back({JoinNative(folder.native, match->name), *match});
        }
        if (next.empty()) return std::nullopt;
        // Order carries over from level to level, so an earlier folder outranks a better spelled
        // name: for du\a.dds, du\A.DDS comes before DU\a.dds.
        candidates = std::move(next);
    }
    // An empty path, or one of separators only, finds nothing rather than the start folder.
    if (!any) return std::nullopt;
    return candidates.front();
}

}  // namespace zv::platform
