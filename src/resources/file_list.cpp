#include "resources/file_list.h"

#include "log/message_log.h"
#include "platform/fs.h"
#include "platform/names.h"

namespace zv {

FileList::FileList(std::string_view folderName, bool isRecursive)
    : FileList(folderName, isRecursive, NoWalk{}) {
    Scan(folder);
}

FileList::FileList(std::string_view folderName, bool isRecursive, NoWalk)
    : folder(folderName),
      recursive(isRecursive),
      prefixLength(static_cast<std::uint32_t>(folderName.size() + 1)) {
    items_.reserve(64);
}

FileList::FileList() = default;

bool FileList::Accept(const std::string&) const { return true; }

std::string FileList::Pattern() const { return "*.*"; }

namespace {

// Removes a temporary file that an earlier run left in a walked folder, while this process
// holds the folder's lock (so that no other command of the folder can still be writing it).
// True when it was removed.
bool RemoveIfLeftover(const std::string& path, std::string_view name) {
    if (!platform::FolderLock::HeldByThisProcess() || !platform::IsLeftoverTemporaryName(name)) return false;
    if (!platform::RemoveFile(path)) return false;
    PrintMessage("!Removed leftover temporary file %s", path.c_str());
    return true;
}

}  // namespace

void RemoveLeftoverTemporaries(const std::string& directory) {
    const auto entries = platform::ListDirectory(directory.empty() ? std::string(".") : directory);
    if (!entries) return;
    for (const platform::DirEntry& entry : *entries) {
        if (entry.type != platform::EntryType::File) continue;
        RemoveIfLeftover(directory.empty() ? entry.name : directory + "\\" + entry.name, entry.name);
    }
}

void FileList::Scan(const std::string& directory) {
    const auto entries = platform::ListDirectory(directory);
    if (!entries) return;
    const std::string pattern = Pattern();
    for (const platform::DirEntry& entry : *entries) {
        if (entry.name.empty()) continue;
        std::string path = directory + "\\" + entry.name;
        if (entry.type == platform::EntryType::File && RemoveIfLeftover(path, entry.name)) continue;
        if (entry.name[0] == '.' || !MatchesPattern(entry.name, pattern)) continue;
        // Entries that the walk passes over, in this order; nothing is ever done to them.
        if (entry.name.find('\\') != std::string::npos) {
            PrintMessage("!WARNING! Skipped %s - its name holds a backslash", path.c_str());
            continue;
        }
        if (entry.type == platform::EntryType::LinkToDirectory) {
            PrintMessage("!WARNING! Skipped %s - it is a link to a folder", path.c_str());
            continue;
        }
        if (entry.type == platform::EntryType::Directory) {
            if (recursive) Scan(path);
            continue;
        }
        if (entry.type != platform::EntryType::File) {
            PrintMessage("!WARNING! Skipped %s - it is not a regular file", path.c_str());
            continue;
        }
        if (!Accept(path)) continue;
        if (items_.size() >= walkLimit)
            FatalError("Too many files inside %s", (limitName.empty() ? folder : limitName).c_str());
        items_.push_back(std::move(path));
    }
}

void FileList::AddFolder(std::string_view folderName, bool isRecursive) {
    const bool saved = recursive;
    recursive = isRecursive;
    Scan(std::string(folderName));
    recursive = saved;
}

void FileList::Add(std::string_view text) { items_.emplace_back(text); }

const std::string* FileList::Item(std::uint32_t index) const {
    return index < items_.size() ? &items_[index] : nullptr;
}

std::string_view FileList::RelativePath(std::uint32_t index) const {
    std::string_view path = items_[index];
    return path.size() < prefixLength ? path : path.substr(prefixLength);
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    if (pattern == "*.*" || pattern == "*") return true;
    // Iterative wildcard match with one backtrack point.
    std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' ||
                                   FoldChar(static_cast<unsigned char>(pattern[p])) ==
                                       FoldChar(static_cast<unsigned char>(name[n])))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace zv
