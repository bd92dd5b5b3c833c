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

void FileList::Scan(const std::string& directory) {
    const auto entries = platform::ListDirectory(directory);
    if (!entries) return;
    const std::string pattern = Pattern();
    for (const platform::DirEntry& entry : *entries) {
        if (entry.name.empty() || entry.name[0] == '.') continue;
        if (!MatchesPattern(entry.name, pattern)) continue;
        std::string path = directory + "\\" + entry.name;
        if (entry.isDirectory) {
            if (recursive) Scan(path);
            continue;
        }
        if (!Accept(path)) continue;
        if (items_.size() >= MAX_LIST_FILES) FatalError("Too many files inside %s", folder.c_str());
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
