#include "operations/rename_files.h"

#include "log/message_log.h"
#include "log/progress.h"
#include "operations/operations.h"
#include "operations/path_text.h"
#include "platform/fs.h"
#include "tables/cfg_table.h"
#include "tables/config_reader.h"

namespace zv {

void RenameFolderFiles(const MoveStep& step) {
    PrintMessage("Renaming %s\n", step.label);
    ProgressScope progress(std::string("Renaming ") + step.label, static_cast<std::uint32_t>(step.moves.size()));
    for (const PlannedMove& move : step.moves) {
        CfgEntry& e = Cfg.entries[move.entry];
        // A folder that cannot be made shows in the move that follows.
        for (const std::string& folder : move.newFolders) platform::MakeDirectory(folder);
        PrintMessage("RENAMED  %-32s -> %s\n", std::string(step.list->RelativePath(move.item)).c_str(), e.newName);
        if (!platform::RenameNoReplace(move.from, move.target))
            FatalError("Cannot rename %s into %s", move.from.c_str(), move.target.c_str());
        ++e.renamedCount;
        progress.Advance();
    }
    PrintMessage("\n");
}

void ExecuteRenamePlan(const RenameLists& lists, const RenamePlan& plan) {
    RenameFolderFiles(plan.textures);
    AddLogLine("Updating meshes...");
    // The meshes still lie at their old paths; they move, already updated, below.
    {
        ProgressScope progress("Updating meshes", lists.meshes.count());
        for (std::uint32_t i = 0; i < lists.meshes.count(); ++i) {
            RenameNifTextures(*lists.meshes.Item(i));
            progress.Advance();
        }
    }
    RenameFolderFiles(plan.icons);
    RenameFolderFiles(plan.meshes);
    AddLogLine("Updating plugins...");
    ProgressScope progress("Updating plugins", lists.plugins.count());
    for (std::uint32_t i = 0; i < lists.plugins.count(); ++i) {
        UpdatePluginReferences(PLUGIN_FOLDER_PREFIX, FileNameOf(*lists.plugins.Item(i)));
        progress.Advance();
    }
}

OperationStatus RenameFiles(const std::string& path) {
    if (!platform::Exists(path)) FatalError("Cannot find configuration file %s", path.c_str());
    CurrentFileScope log;
    if (!LoadConfigFile(path)) {
        AddLogLine("Failed to load configuration file. Please, fix errors above.");
        CloseCurrentFile();
        return OperationStatus::Refused;
    }
    AddLogLine("Scanning files...");
    const RenameLists lists;
    // Everything that can be known to fail is found before the first change.
    const RenamePlan plan = PlanRename(lists);
    ExecuteRenamePlan(lists, plan);

    log.Finish();
    PrintMessage("!Renaming completed. Check %s for results.", LOG_FILE_NAME);
    return OperationStatus::Completed;
}

}  // namespace zv
