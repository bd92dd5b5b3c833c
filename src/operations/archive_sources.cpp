/*
 * Turns names stored in an archive into paths below a folder and back, looks those paths up on
 * disk, and decides whether a stored name can be extracted. SourcePath puts the folder in front,
 * while StoredNameOf and FolderLookup cut it off again by length alone. Both directions take that
 * length from FolderPrefix, so a path must begin with the folder spelled as it was given to them.
 * The checks of stored names work on the spelling, and CleanName gives the form that they measure.
 */
#include "operations/archive_sources.h"

#include "platform/fs.h"
#include "platform/names.h"
#include "platform/path_within.h"
#include "resources/file_list.h"
#include "tables/mod_layout.h"
#include "tables/resource_names.h"

namespace zv {
namespace {

bool IsSeparator(char c) { return IsNameSeparator(c); }

// The folder's part of a path below it, with its separator; empty for ".".
std::string FolderPrefix(std::string_view folder) {
    // "." adds nothing, so textures\a.dds below it becomes Textures\a.dds and a later cut removes
    // 0 characters.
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
    // Only a first part with a separator behind it counts as a folder: a bare "textures" keeps its
    // case.
    for (const char* packed : PACKED_FOLDERS)
        if (cut < storedName.size() && EqualNoCase(first, packed)) capitalised = packed;
    path += capitalised != nullptr ? std::string_view(capitalised) : first;
    // The rest starts at the separator itself, which stays as stored, even when it is a slash.
    path += storedName.substr(cut);
    return path;
}

std::vector<std::string> ListSourceFiles(const std::string& folder) {
    FileList list;
    list.limitName = PackedFoldersText();
    for (const char* packed : PACKED_FOLDERS) list.AddFolder(FolderPrefix(folder) + packed, true);
    std::vector<std::string> files;
    files.reserve(list.count());
    for (std::uint32_t i = 0; i < list.count(); ++i) files.push_back(*list.Item(i));
    return files;
}

std::string_view StoredNameOf(std::string_view folder, std::string_view file) {
    // The result is a view into file and lives no longer than it. For folder x, x\Icons\a.dds
    // loses 2 characters; the minimum keeps substr from throwing when file is shorter than the
    // prefix.
    return file.substr(std::min(file.size(), FolderPrefix(folder).size()));
}

// The members are set in their declared order: an index made for own_ has to exist before index_
// asks for the thread's current one. A borrowed index must outlive this lookup.
FolderLookup::FolderLookup(std::string folder)
    : own_(platform::FolderIndex::Current() == nullptr ? std::make_unique<platform::FolderIndex>() : nullptr),
      index_(platform::FolderIndex::Current()),
      folder_(std::move(folder)),
      native_(platform::NativePath(folder_)) {}

FolderLookup::~FolderLookup() = default;

std::optional<platform::FolderIndex::Found> FolderLookup::Find(std::string_view path) {
    const std::size_t prefix = FolderPrefix(folder_).size();
    return index_->Find(native_, path.substr(std::min(prefix, path.size())));
}

std::optional<platform::FolderIndex::Found> FolderLookup::FindStored(std::string_view storedName) {
    return Find(SourcePath(folder_, storedName));
}

std::optional<std::string> FolderLookup::FileOnTheWay(std::string_view target) {
    // Starts behind the folder and stops only at separators, so neither the folder nor the
    // target's last part is tested. For x\Textures\du\a.dds below x it looks up x\Textures, then
    // x\Textures\du.
    for (std::size_t end = FolderPrefix(folder_).size(); end < target.size(); ++end) {
        if (!IsSeparator(target[end])) continue;
        const std::string_view way(target.substr(0, end));
        const auto entry = Find(way);
        if (!entry) return std::nullopt;  // nothing below a missing folder exists
        if (!entry->entry.isDirectory) return std::string(way);
    }
    return std::nullopt;
}

// Tries the shortest folder first and compares exactly, so name and names must be cleaned and
// folded alike beforehand.
std::string FolderThatIsAFile(std::string_view name, const std::set<std::string>& names) {
    for (std::size_t end = 0; end < name.size(); ++end)
        if (IsSeparator(name[end]) && names.count(std::string(name.substr(0, end))) != 0)
            return std::string(name.substr(0, end));
    return std::string();
}

// A stored name as the file system reads it: separators as backslashes, empty and "." parts
// left out. Its case stays; FoldedName of it compares names as the file system does.
std::string CleanName(std::string_view name) {
    std::string clean;
    std::size_t start = 0;
    // A start equal to the size gives one last empty part, which is skipped. a/.\b//c becomes
    // a\b\c, while ".." parts are kept.
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && name[end] != '\\' && name[end] != '/') ++end;
        const std::string_view part = name.substr(start, end - start);
        if (!part.empty() && part != ".") {
            if (!clean.empty()) clean += '\\';
            clean += part;
        }
        start = end + 1;
    }
    return clean;
}

// Why a stored name cannot be extracted whatever the target holds, or empty: it leaves the
// target, names a folder or no file, lies outside the resource folders, or is too long for the
// file system with the temporary file's name that its writing takes.
std::string ExtractNameProblem(std::string_view name, std::string_view folder, std::size_t targetLength) {
    const std::string shown(name);
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would count
    // as control characters.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20) return shown + " holds a control character";
    if (!platform::StaysBelowBySpelling(name)) return shown + " would be written outside " + std::string(folder);
    const std::string clean = CleanName(name);
    if (clean.empty() || name.back() == '\\' || name.back() == '/' || platform::LastComponent(name) == ".")
        return shown + " names a folder, not a file";
    if (platform::HasNameEndingInDotOrSpace(name)) return shown + " holds a name that ends in a dot or a space";
    const std::size_t cut = clean.find('\\');
    bool packed = false;
    for (const ModFolder& resources : RESOURCE_FOLDERS)
        packed = packed || (*resources.archivePrefix != '\0' && cut != std::string::npos &&
                            EqualNoCase(std::string_view(clean).substr(0, cut), resources.name));
    if (!packed) return shown + " is not below " + PackedFoldersText();
    const platform::NameLimits limits = platform::FileSystemNameLimits();
    // After the loop start is at the file's own name, the one part that must leave room for the
    // temporary extra. In textures\du\a.dds it ends at 12, leaving 17 - 12 = 5 characters.
    std::size_t start = 0;
    for (std::size_t end; (end = clean.find('\\', start)) != std::string::npos; start = end + 1)
        if (end - start > limits.component) return shown + " is too long for the file system";
    // The 1 is the separator between target folder and name: a target of 20 and a clean name of 17
    // need 38 plus the temporary extra.
    if (clean.size() - start + limits.temporaryExtra > limits.component ||
        targetLength + 1 + clean.size() + limits.temporaryExtra > limits.path)
        return shown + " is too long for the file system";
    return std::string();
}

}  // namespace zv
