#include "operations/rename_files.h"

#include <optional>

#include "log/message_log.h"
#include "references/mesh_textures.h"
#include "work/scheduler.h"
#include "log/progress.h"
#include "operations/format_faults.h"
#include "operations/keep_list.h"
#include "operations/operations.h"
#include "operations/path_text.h"
#include "operations/state_folder.h"
#include "platform/fs.h"
#include "tables/cfg_table.h"
#include "tables/config_reader.h"

namespace zv {
namespace {

// Reads the configuration into the rename table; on errors, says so below the reader's lines.
bool LoadRenameTable(const std::string& path) {
    if (LoadConfigFile(path)) return true;
    AddLogLine("Failed to load configuration file. Please, fix errors above.");
    return false;
}

// Lists one move and the folders it creates first.
void PrintMoves(const MoveStep& step) {
    for (const PlannedMove& move : step.moves) {
        for (const std::string& folder : move.newFolders) PrintMessage("!FOLDER %s", folder.c_str());
        PrintMessage("!MOVE %s -> %s", move.from.c_str(), move.target.c_str());
    }
}

}  // namespace

void RenameFolderFiles(const MoveStep& step, StepRecorder& steps) {
    PrintMessage("Renaming %s\n", step.label);
    ProgressScope progress(std::string("Renaming ") + step.label, static_cast<std::uint32_t>(step.moves.size()));
    for (const PlannedMove& move : step.moves) {
        // A folder that cannot be made shows in the move that follows. The plan has made sure that
        // nothing has its name, in any spelling.
        for (const std::string& folder : move.newFolders)
            steps.Step(StepKind::Folder, [&folder] { platform::MakeNewDirectory(folder); });
        PrintMessage("RENAMED  %-32s -> %s\n", std::string(step.list->RelativePath(move.item)).c_str(),
                     move.newName.c_str());
        steps.Step(StepKind::Move, [&move] {
            // The plan has made sure that nothing has the target's name, in any spelling, but the
            // file itself when only the case of its name changes.
            if (IsCaseChange(move.from, move.target)) {
                if (!RenameCase(move.from, move.target, move.from))
                    FatalError("Cannot rename %s into %s", move.from.c_str(), move.target.c_str());
            } else if (!platform::RenameToNewName(move.from, move.target))
                FatalError("Cannot rename %s into %s", move.from.c_str(), move.target.c_str());
        });
        if (move.entry) ++Cfg.entries[*move.entry].renamedCount;
        if (move.companionsStay)
            PrintMessage("!WARNING! %s keeps its animation files under their old names", move.from.c_str());
        progress.Advance();
    }
    PrintMessage("\n");
}

void StepRecorder::Ready(platform::DeferredReplaces& replaces) {
    if (journal_ != nullptr) journal_->Ready(replaces);
    else if (!replaces.SyncAll({})) FatalError("Cannot write the files below %s", ".");
}

namespace {

// Writes the temporary files of the planned plugins, one after the other. The one that the plan
// kept as read goes first, so that it is let go before the next is read; a fault of its write is
// reported at its turn in list order, after any fault of the plugins before it.
void WritePlugins(const std::vector<PluginUpdatePlan>& plugins) {
    std::optional<CapturedFault> keptFault;
    for (const PluginUpdatePlan& plugin : plugins)
        if (plugin.model) keptFault = CaptureFault([&plugin] { ReportingFormatErrors([&plugin] { WritePluginUpdate(plugin); }); });
    for (const PluginUpdatePlan& plugin : plugins) {
        if (!plugin.model) WritePluginUpdate(plugin);
        else if (keptFault) RaiseCapturedFault(*keptFault);
    }
}

// Writes the temporary file of every rewrite; the replaces keep them until their steps. The
// meshes are written on several threads, each a file of its own, while the calling thread
// writes the plugins one after the other, so that one plugin is held at a time; the backups are
// made meanwhile on a thread of their own. What is taken, and a fault, comes in journal order:
// the backups, the meshes, then the plugins (a plugin's fault is held until the backups are made).
void WriteRewrites(const RenamePlan& plan, StepRecorder& steps) {
    ProgressScope progress("Writing meshes and plugins",
                           static_cast<std::uint32_t>(plan.meshRewrites.size() + plan.pluginRewrites.size()));
    std::optional<CapturedFault> pluginFault;
    bool pluginsWritten = false;
    const auto writePlugins = [&] {
        if (pluginsWritten) return;
        pluginsWritten = true;
        pluginFault = CaptureFault([&plan] { ReportingFormatErrors([&plan] { WritePlugins(plan.pluginRewrites); }); });
        steps.BackupsMade();
    };
    RunInOrder(
        plan.meshRewrites.size(),
        [&](std::size_t i) {
            RewriteMeshTextures(plan.meshRewrites[i].path, plan.meshRewrites[i].names);
            steps.Written(static_cast<std::uint32_t>(i));
        },
        [&](std::size_t i) {
            if (i == 0) writePlugins();
        },
        [&](std::size_t) { progress.Advance(); });
    writePlugins();
    if (pluginFault) RaiseCapturedFault(*pluginFault);
    auto index = static_cast<std::uint32_t>(plan.meshRewrites.size());
    for (std::size_t i = 0; i < plan.pluginRewrites.size(); ++i) {
        steps.Written(index++);
        progress.Advance();
    }
}

}  // namespace

void ExecuteRenamePlan(const RenameLists& lists, const RenamePlan& plan, StepRecorder& steps) {
    platform::DeferredReplaces replaces(RewriteNativePaths(plan));
    WriteRewrites(plan, steps);
    replaces.StopCollecting();
    steps.Ready(replaces);
    std::uint32_t rewrite = 0;  // the next temporary file to take its place
    RenameFolderFiles(plan.textures, steps);
    AddLogLine("Updating meshes...");
    // Every mesh gets its log block; the planned ones take their new content, in list order.
    {
        ProgressScope progress("Updating meshes", lists.meshes.count());
        auto mesh = plan.meshRewrites.begin();
        for (std::uint32_t i = 0; i < lists.meshes.count(); ++i) {
            const std::string& path = *lists.meshes.Item(i);
            const MeshTextures& textures = plan.meshTextures[i];
            if (mesh != plan.meshRewrites.end() && mesh->path == path) {
                const std::uint32_t index = rewrite++;
                steps.Step(StepKind::Rewrite, [&] {
                    CountMeshTextures(textures);
                    LogMeshTextures(path, textures, [&] {
                        if (!replaces.Replace(index)) FatalError("Cannot open file %s", path.c_str());
                    });
                });
                ++mesh;
            } else {
                LogMeshTextures(path, textures, [] {});
            }
            progress.Advance();
        }
    }
    // The meshes, already updated, move now.
    RenameFolderFiles(plan.icons, steps);
    RenameFolderFiles(plan.meshes, steps);
    for (const MoveStep* step : {&plan.bookArt, &plan.sound})
        if (step->list != nullptr) RenameFolderFiles(*step, steps);
    AddLogLine("Updating plugins...");
    ProgressScope progress("Updating plugins", lists.plugins.count());
    auto plugin = plan.pluginRewrites.begin();
    for (std::uint32_t i = 0; i < lists.plugins.count(); ++i) {
        const std::string name = FileNameOf(*lists.plugins.Item(i));
        if (plugin != plan.pluginRewrites.end() && plugin->fileName == name) {
            const std::uint32_t index = rewrite++;
            const PluginUpdatePlan& planned = *plugin;
            steps.Step(StepKind::Rewrite, [&] {
                CountPluginChanges(planned.changes);
                LogPluginUpdate(name, planned.changes, [&] {
                    if (!replaces.Replace(index)) FatalError("Cannot write file %s", planned.path.c_str());
                });
            });
            ++plugin;
        } else {
            LogPluginUpdate(name, {}, [] {});
        }
        progress.Advance();
    }
}

void PrintRenamePlan(const RenamePlan& plan) {
    PrintMoves(plan.textures);
    for (const MeshRewrite& mesh : plan.meshRewrites)
        for (const MeshNameChange& name : mesh.names)
            PrintMessage("!MESH %s: %s -> %s", mesh.path.c_str(), name.oldName.c_str(), name.newName.c_str());
    PrintMoves(plan.icons);
    PrintMoves(plan.meshes);
    PrintMoves(plan.bookArt);
    PrintMoves(plan.sound);
    for (const PluginUpdatePlan& plugin : plan.pluginRewrites)
        for (const PluginNameChange& c : plugin.changes)
            PrintMessage("!PLUGIN %s: %s %s %.*s: %s -> %s%s", plugin.path.c_str(), c.recordType.c_str(),
                         c.recordName.c_str(), static_cast<int>(c.field.size()), c.field.data(), c.oldName.c_str(),
                         c.newName.data(), c.tooLong ? " (too long: kept)" : "");
    for (const std::string& folder : plan.emptied) PrintMessage("!EMPTY %s", folder.c_str());
    for (const std::string& line : plan.keepLines) PrintMessage("!KEEP %s", line.c_str());
    const auto moves = PlanMoves(plan).size();
    // The keep lines are counted only where there are any: a plan without them reads as ever.
    const std::size_t keeps = plan.keepLines.size();
    const std::string keepCount =
        keeps == 0 ? std::string() : FormatText(", %zu keep %s to add", keeps, keeps == 1 ? "line" : "lines");
    PrintMessage("!Plan: %zu moves, %zu new folders, %zu meshes and %zu plugins to rewrite%s", moves,
                 PlannedFolders(plan).size(), plan.meshRewrites.size(), plan.pluginRewrites.size(), keepCount.c_str());
}

namespace {

// The folders that the moves left empty go, deepest first; one that holds something after all
// (made meanwhile) stays.
void RemoveEmptiedFolders(const std::vector<std::string>& folders) {
    if (folders.empty()) return;
    PrintMessage("Removing the folders left empty\n");
    for (const std::string& folder : folders)
        if (platform::RemoveEmptyDirectory(folder)) PrintMessage("REMOVED  %s\n", folder.c_str());
    PrintMessage("\n");
}

// The last step of a rename: the keep file keeps the moved files it kept, under their new names.
void AppendKeepLines(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    PrintMessage("Keeping the moved files in %s\n", KEEP_FILE_NAME);
    for (const std::string& line : lines) PrintMessage("ADDED    %s\n", line.c_str());
    PrintMessage("\n");
    if (!platform::ReplaceFile(KEEP_FILE_NAME, AppendedKeepFile(ReadKeepFile(), lines)))
        FatalError("Cannot write file %s", KEEP_FILE_NAME);
}

}  // namespace

OperationStatus RenameFiles(const std::string& path) {
    if (!platform::Exists(path)) FatalError("Cannot find configuration file %s", path.c_str());
    CurrentFileScope log;
    return ReportingFormatErrors([&] {
        if (!LoadRenameTable(path)) {
            CloseCurrentFile();
            return OperationStatus::Refused;
        }
        AddLogLine("Scanning files...");
        // A rename removes no folder and creates only folders that did not exist in any spelling:
        // every folder that exists resolves the same way all along.
        const platform::ResolvedFolders folders;
        const RenameLists lists;
        JournalWriter journal;
        RenamePlan plan;
        try {
            // Everything that can be known to fail is found before the first change.
            RefusalScope beforeChange;
            RequireOwnModFolders();
            ReportingFormatErrors([&] {
                plan = PlanRename(lists, true);
                journal.Begin(plan);
            });
        } catch (const OperationRefused&) {
            journal.Abandon();
            return OperationStatus::Refused;
        }
        StepRecorder steps(&journal);
        try {
            ExecuteRenamePlan(lists, plan, steps);
        } catch (const OperationRefused&) {
            // A backup could not be made: no step has begun, and the temporary files are gone.
            journal.Abandon();
            return OperationStatus::Refused;
        }
        RemoveEmptiedFolders(plan.emptied);
        AppendKeepLines(plan.keepLines);
        journal.Finish();

        log.Finish();
        PrintMessage("!Renaming completed. Check %s for results.", LOG_FILE_NAME);
        return OperationStatus::Completed;
    });
}

OperationStatus PreviewRename(const std::string& path) {
    if (!platform::Exists(path)) FatalError("Cannot find configuration file %s", path.c_str());
    if (!LoadRenameTable(path)) return OperationStatus::Refused;
    AddLogLine("Scanning files...");
    const platform::ResolvedFolders folders;  // the preview changes nothing
    const RenameLists lists;
    try {
        RefusalScope beforeChange;
        ReportingFormatErrors([&] { PrintRenamePlan(PlanRename(lists)); });
    } catch (const OperationRefused&) {
        return OperationStatus::Refused;
    }
    return OperationStatus::Completed;
}

}  // namespace zv
