// "Create BSA archive": packs every file of Icons, Textures and Meshes into one archive, reads
// the archive back to validate it, and lists its content in the log.

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "log/message_log.h"
#include "bsa/bsa_archive.h"
#include "operations/operations.h"
#include "platform/fs.h"
#include "platform/path_within.h"
#include "resources/file_list.h"

namespace zv {
namespace {

// The folders that the archive packs, in the order their files are listed.
constexpr const char* PACKED_FOLDERS[] = {"Icons", "Textures", "Meshes"};

// Whether the archive would lie in one of the packed folders, or be one of them, however the
// path is spelled.
bool LiesInsidePackedFolder(std::string_view path) {
    const std::vector<std::string> folders(std::begin(PACKED_FOLDERS), std::end(PACKED_FOLDERS));
    return platform::PathMayLieWithin(path, folders);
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
