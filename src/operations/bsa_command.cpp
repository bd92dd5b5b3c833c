// "Create BSA archive": packs every file of Icons, Textures and Meshes into one archive, reads
// the archive back to validate it, and lists its content in the log.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/message_log.h"
#include "bsa/bsa_archive.h"
#include "operations/operations.h"
#include "platform/fs.h"
#include "resources/file_list.h"

namespace zv {
namespace {

// The folders that the archive packs, in the order their files are listed.
constexpr const char* PACKED_FOLDERS[] = {"Icons", "Textures", "Meshes"};

// Folder levels walked up from the archive's folder before giving up (a loop of links).
constexpr int MAX_FOLDER_LEVELS = 4096;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The folder part of a path as spelled, with its separator ("." for a bare name).
std::string ParentOf(std::string_view path) {
    std::size_t end = path.size();
    while (end > 0 && IsSeparator(path[end - 1])) --end;
    std::size_t cut = end;
    while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
    if (cut == 0) return end == 0 && !path.empty() ? std::string(path) : std::string(".");  // the root is its own folder
    return std::string(path.substr(0, cut));
}

// The last component of a path as spelled.
std::string_view LastComponent(std::string_view path) {
    std::size_t end = path.size();
    while (end > 0 && IsSeparator(path[end - 1])) --end;
    std::size_t cut = end;
    while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
    return path.substr(cut, end - cut);
}

// Whether an existing path is one of the packed folders (also through a link or another
// spelling).
bool IsPackedFolder(std::string_view path) {
    for (const char* folder : PACKED_FOLDERS)
        if (platform::SameFile(path, folder)) return true;
    return false;
}

// The nearest existing folder that would hold the path: folders that do not exist yet are
// passed over by their spelling. Nothing when a missing folder is followed by "." or "..",
// which no file system resolves.
std::optional<std::string> NearestExistingFolder(std::string_view path) {
    std::string folder = ParentOf(path);
    while (!platform::IsDirectory(folder)) {
        const std::string_view last = LastComponent(folder);
        const std::string up = ParentOf(folder);
        if (last.empty() || last == "." || last == ".." || up == folder) return std::nullopt;
        folder = up;
    }
    return folder;
}

// Whether an existing folder is one of the packed folders or lies below one: its folders are
// followed up to the root of the file system, so that links and ".." are resolved by the file
// system itself.
bool FolderLiesInPackedFolder(std::string folder) {
    for (int level = 0; level < MAX_FOLDER_LEVELS; ++level) {
        if (IsPackedFolder(folder)) return true;
        std::string up = folder + "\\..";
        if (!platform::IsDirectory(up) || platform::SameFile(up, folder)) return false;
        folder = std::move(up);
    }
    return false;
}

// The folder above one as spelled; nothing at the top of the path or above a "..", whose
// folder the file system chooses.
std::optional<std::string> SpelledParent(const std::string& folder) {
    const std::string_view last = LastComponent(folder);
    if (last.empty() || last == "..") return std::nullopt;
    std::string up = ParentOf(folder);
    if (up == folder) return std::nullopt;
    return up;
}

// Whether the archive would lie in one of the packed folders, or be one of them, however the
// path is spelled. Each folder that the path names is tried, not only where its links lead: a
// link inside a packed folder takes the walk of that folder to wherever it points.
bool LiesInsidePackedFolder(std::string_view path) {
    if (platform::Exists(path) && IsPackedFolder(path)) return true;
    for (std::optional<std::string> folder = NearestExistingFolder(path); folder; folder = SpelledParent(*folder))
        if (FolderLiesInPackedFolder(*folder)) return true;
    return false;
}

// Every file of the packed folders, folder first (Icons\..., then Textures\..., then Meshes\...).
std::vector<std::string> ListPackedFiles() {
    FileList list;
    list.limitName = "Icons, Textures and Meshes";
    for (const char* folder : PACKED_FOLDERS) list.AddFolder(folder, true);
    std::vector<std::string> files;
    files.reserve(list.count());
    for (std::uint32_t i = 0; i < list.count(); ++i) files.push_back(*list.Item(i));
    return files;
}

// Writes the archive from the listed files.
void WriteArchive(const std::string& path, const std::vector<std::string>& files) {
    AddLogLine("");
    PrintMessage("Creating BSA archive %s:\n\n", path.c_str());
    BsaArchive archive(path, files);
    archive.Write();
}

// Reads the new archive back, validates every name's hashes and lists the content in the log.
void ValidateArchive(const std::string& path) {
    AddLogLine("");
    AddLogLine("Validating BSA archive...");
    PrintMessage("\nValidating created archive\n\n");
    const BsaArchive archive(path);
    archive.PrintContent();
}

}  // namespace

OperationStatus CreateBsaArchive(const std::string& path) {
    // Checked before the log is touched: an archive written into a packed folder would be
    // packed into itself by the next run.
    if (LiesInsidePackedFolder(path)) {
        ShowMessage(MB_OK | MB_ICONERROR, "BSA archive cannot be created inside the Icons, Textures or Meshes folder");
        return OperationStatus::Refused;
    }
    CurrentFileScope log;
    PrintMessage("!Creating BSA archive %s:", path.c_str());
    {
        const std::vector<std::string> files = ListPackedFiles();
        if (files.empty()) {
            ShowMessage(MB_OK | MB_ICONERROR, "BSA archive cannot be create - no resource files found");
            return OperationStatus::Refused;
        }
        WriteArchive(path, files);
    }
    ValidateArchive(path);
    log.Finish();
    PrintMessage("!Operation completed. Check %s for results", LOG_FILE_NAME);
    return OperationStatus::Completed;
}

}  // namespace zv
