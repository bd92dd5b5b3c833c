#include "operations/delete_unused.h"

#include <memory>
#include <optional>
#include <string>

#include "log/message_log.h"
#include "operations/format_faults.h"
#include "operations/keep_list.h"
#include "operations/mod_lists.h"
#include "operations/operations.h"
#include "operations/scan_references.h"
#include "platform/fs.h"
#include "resources/nif_textures.h"
#include "tables/cfg_table.h"
#include "tables/xref_table.h"

namespace zv {

void DeleteUnreferenced(const char* folderName) {
    for (std::uint32_t i = 0; i < Cfg.count; ++i) {
        const CfgEntry& e = Cfg.entries[i];
        if (e.refCount != 0) continue;
        const std::string path = std::string(folderName) + "\\" + e.originalName;
        PrintMessage("  %s\n", path.c_str());
        if (!platform::RemoveFile(path)) FatalError("Cannot remove file %s", path.c_str());
        PrintMessage("!--> deleted %s", path.c_str());
    }
}

OperationStatus DeleteUnusedFiles() {
    // Read before the log is created, so that a keep file with errors leaves the log alone.
    const std::optional<KeepList> keep = LoadKeepFile();
    if (!keep) return OperationStatus::Refused;
    CurrentFileScope log;
    return ReportingFormatErrors([&] {
        const FileList plugins = ListFolder(KIND_PLUGINS);
        PrintMessage("Deleting unreferenced resource files:\n");
        ScanCache cache;  // the deletion removes resources only: plugins and kept meshes stay as read
        const CountXrefRowsOnly counting;  // only whether each file is used counts
        cache.ReadPluginsAhead(PLUGIN_FOLDER.name);
        cache.ReadMeshesAhead(FolderOf(KIND_MESHES).name);  // read while the icons are scanned

        AddLogLine("Deleting unused icons...");
        const FileList icons = ListFolder(KIND_ICONS);
        ScanReferences(icons, KIND_ICONS, nullptr, &plugins, &*keep);
        DeleteUnreferenced(FolderOf(KIND_ICONS).name);

        AddLogLine("Deleting unused meshes...");
        auto meshes = std::make_unique<NifFileList>(FolderOf(KIND_MESHES).name, FolderOf(KIND_MESHES).walked);
        ScanReferences(*meshes, KIND_MESHES, nullptr, &plugins, &*keep);
        DeleteUnreferenced(FolderOf(KIND_MESHES).name);

        AddLogLine("Deleting unused textures...");
        // Listed anew, without the meshes just deleted, so that a texture only they used goes too.
        meshes.reset();
        meshes = std::make_unique<NifFileList>(FolderOf(KIND_MESHES).name, FolderOf(KIND_MESHES).walked);
        const FileList textures = ListFolder(KIND_TEXTURES);
        ScanReferences(textures, KIND_TEXTURES, meshes.get(), &plugins, &*keep);
        DeleteUnreferenced(FolderOf(KIND_TEXTURES).name);

        log.Finish();
        PrintMessage("!Operation completed. Check %s for results.", LOG_FILE_NAME);
        return OperationStatus::Completed;
    });
}

}  // namespace zv
