#include "operations/archive_sources.h"

#include "platform/fs.h"
#include "platform/names.h"
#include "resources/file_list.h"

namespace zv {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The folder's part of a path below it, with its separator; empty for ".".
std::string FolderPrefix(std::string_view folder) {
    if (folder.empty() || folder == ".") return std::string();
    std::string prefix(folder);
    if (!IsSeparator(prefix.back())) prefix += '\\';
    return prefix;
}

}  // namespace

std::string SourcePath(std::string_view folder, std::string_view storedName) {
    std::size_t cut = 0;
    while (cut < storedName.size() && !IsSeparator(storedName[cut])) ++cut;
    std::string path = FolderPrefix(folder);
    const std::string_view first = storedName.substr(0, cut);
    const char* capitalised = nullptr;
    for (const char* packed : PACKED_FOLDERS)
        if (cut < storedName.size() && EqualNoCase(first, packed)) capitalised = packed;
    path += capitalised != nullptr ? std::string_view(capitalised) : first;
    path += storedName.substr(cut);
    return path;
}

std::vector<std::string> ListSourceFiles(const std::string& folder) {
    FileList list;
    list.limitName = "Icons, Textures and Meshes";
    for (const char* packed : PACKED_FOLDERS) list.AddFolder(FolderPrefix(folder) + packed, true);
    std::vector<std::string> files;
    files.reserve(list.count());
    for (std::uint32_t i = 0; i < list.count(); ++i) files.push_back(*list.Item(i));
    return files;
}

std::string_view StoredNameOf(std::string_view folder, std::string_view file) {
    return file.substr(std::min(file.size(), FolderPrefix(folder).size()));
}

std::optional<std::string> FileOnTheWay(std::string_view folder, std::string_view target) {
    const std::size_t start = FolderPrefix(folder).size();
    for (std::size_t end = start; end < target.size(); ++end) {
        if (!IsSeparator(target[end])) continue;
        const std::string_view way(target.substr(0, end));
        if (platform::Exists(way) && !platform::IsDirectory(way)) return std::string(way);
    }
    return std::nullopt;
}

std::string FolderThatIsAFile(std::string_view name, const std::set<std::string>& names) {
    for (std::size_t end = 0; end < name.size(); ++end)
        if (IsSeparator(name[end]) && names.count(std::string(name.substr(0, end))) != 0)
            return std::string(name.substr(0, end));
    return std::string();
}

}  // namespace zv
