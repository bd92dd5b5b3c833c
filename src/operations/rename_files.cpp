#include "operations/rename_files.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "log/message_log.h"
#include "operations/operations.h"
#include "operations/path_text.h"
#include "platform/fs.h"
#include "plugins/plugin_refs.h"
#include "resources/nif_textures.h"
#include "tables/cfg_table.h"
#include "tables/config_reader.h"

namespace zv {
namespace {

constexpr const char* PLUGIN_FOLDER_PREFIX = "Plugins\\";

// For every kind and folded original name, the first entry in table order that renames the
// file; entries whose new name equals the original name (up to case) rename nothing.
std::unordered_map<std::string, std::uint32_t> IndexRenamingEntries() {
    std::unordered_map<std::string, std::uint32_t> index;
    index.reserve(Cfg.count);
    for (std::uint32_t i = 0; i < Cfg.count; ++i) {
        const CfgEntry& e = Cfg.entries[i];
        if (EqualNoCase(e.originalName, e.newName)) continue;
        index.emplace(KindNameKey(e.kind, e.originalName), i);  // keeps the first
    }
    return index;
}

// The folders of a target path that a move may have to create, from the top down: every
// prefix ending before a backslash after the first one (the list's own folder exists).
std::vector<std::string> TargetFolders(const std::string& target) {
    std::vector<std::string> folders;
    const std::size_t last = target.rfind('\\');
    const std::size_t first = target.find('\\');
    if (last == std::string::npos || last == first) return folders;
    for (std::size_t pos = target.find('\\', first + 1); pos != std::string::npos && pos <= last;
         pos = target.find('\\', pos + 1))
        folders.push_back(target.substr(0, pos));
    return folders;
}

// What lies on disk, listed once per folder and compared without regard to case. A target is
// looked up in its folder's listing rather than resolved on its own, which on a case-sensitive
// file system would list the folder again for every missing target.
class DiskEntries {
public:
    enum class Found { Nothing, File, Folder };

    // What the path names on disk.
    Found Find(const std::string& path) {
        const std::size_t slash = path.rfind('\\');
        const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
        const auto& names = Listing(folder);
        const auto found = names.find(FoldedName(std::string_view(path).substr(slash + 1)));
        if (found == names.end()) return Found::Nothing;
        return found->second ? Found::Folder : Found::File;
    }

private:
    // Folded entry name to whether it is a folder; empty for a folder that cannot be listed.
    using Names = std::unordered_map<std::string, bool>;

    const Names& Listing(const std::string& folder) {
        const auto [it, inserted] = listings_.try_emplace(FoldedName(folder));
        if (inserted) {
            if (const auto entries = platform::ListDirectory(folder)) {
                for (const platform::DirEntry& entry : *entries)
                    it->second.emplace(FoldedName(entry.name), entry.isDirectory);
            }
        }
        return it->second;
    }

    std::unordered_map<std::string, Names> listings_;
};

// The target of a file: the list's folder and the new name, every separator a backslash.
std::string TargetPath(const std::string& folder, const char* newName) {
    std::string target = folder + "\\" + newName;
    std::replace(target.begin(), target.end(), '/', '\\');
    return target;
}

// Plans the moves of the three steps and keeps track of what the planned moves take.
class MovePlanner {
public:
    MovePlanner() : entries_(IndexRenamingEntries()) {}

    // The moves of one folder list by the entries of its kind, in list order.
    std::vector<PlannedMove> PlanFolder(const FileList& list, ResourceKind kind) {
        std::vector<PlannedMove> moves;
        for (std::uint32_t i = 0; i < list.count(); ++i) {
            const auto found = entries_.find(KindNameKey(kind, list.RelativePath(i)));
            if (found == entries_.end()) continue;
            std::string target = TargetPath(list.folder, Cfg.entries[found->second].newName);
            Check(*list.Item(i), target);
            moves.push_back({i, found->second, std::move(target)});
        }
        return moves;
    }

private:
    // Ends the run unless the move can be made after the moves planned before it.
    void Check(const std::string& from, const std::string& target) {
        const std::string key = FoldedName(target);
        bool free = disk_.Find(target) == DiskEntries::Found::Nothing && !files_.contains(key) &&
                    !folders_.contains(key);
        const std::vector<std::string> levels = TargetFolders(target);
        for (const std::string& level : levels) {
            if (files_.contains(FoldedName(level)) || disk_.Find(level) == DiskEntries::Found::File) free = false;
        }
        if (!free) FatalError("Cannot rename %s into %s", from.c_str(), target.c_str());
        files_.insert(key);
        for (const std::string& level : levels) folders_.insert(FoldedName(level));
    }

    std::unordered_map<std::string, std::uint32_t> entries_;
    DiskEntries disk_;
    std::unordered_set<std::string> files_;    // targets taken by planned moves, folded
    std::unordered_set<std::string> folders_;  // folders that planned moves may create, folded
};

// Ends the run unless every mesh can be read and, where it will be rewritten, replaced, before
// the first file is changed.
void CheckMeshesReadable(const FileList& meshes) {
    for (std::uint32_t i = 0; i < meshes.count(); ++i) {
        const std::string& path = *meshes.Item(i);
        if (NamesKnownTexture(path) && !platform::CanReplace(path)) FatalError("Cannot open file %s", path.c_str());
    }
}

// Ends the run unless every plugin can be read and, where it will be changed, updated.
void CheckPluginsUpdatable(const FileList& plugins) {
    for (std::uint32_t i = 0; i < plugins.count(); ++i)
        CheckPluginForUpdate(PLUGIN_FOLDER_PREFIX, FileNameOf(*plugins.Item(i)));
}

// Creates the folders of a target that do not exist yet, from the top down. A failure shows
// in the move that follows.
void MakeTargetFolders(const std::string& target) {
    for (const std::string& level : TargetFolders(target))
        if (!platform::Exists(level)) platform::MakeDirectory(level);
}

}  // namespace

RenamePlan PlanRenames(const FileList& textures, const FileList& icons, const FileList& meshes) {
    MovePlanner planner;
    RenamePlan plan;
    plan.textures = planner.PlanFolder(textures, KIND_TEXTURES);
    plan.icons = planner.PlanFolder(icons, KIND_ICONS);
    plan.meshes = planner.PlanFolder(meshes, KIND_MESHES);
    return plan;
}

void RenameFolderFiles(const FileList& list, const char* label, const std::vector<PlannedMove>& moves) {
    PrintMessage("Renaming %s\n", label);
    for (const PlannedMove& move : moves) {
        CfgEntry& e = Cfg.entries[move.entry];
        MakeTargetFolders(move.target);
        PrintMessage("RENAMED  %-32s -> %s\n", std::string(list.RelativePath(move.item)).c_str(),
                     e.newName);
        const std::string& from = *list.Item(move.item);
        if (!platform::RenameNoReplace(from, move.target))
            FatalError("Cannot rename %s into %s", from.c_str(), move.target.c_str());
        ++e.renamedCount;
    }
    PrintMessage("\n");
}

OperationStatus RenameFiles(const std::string& path) {
    if (!platform::Exists(path)) FatalError("Cannot find configuration file %s", path.c_str());
    if (!OpenCurrentFile(LOG_FILE_NAME)) FatalError("Cannot create log file %s", LOG_FILE_NAME);
    CurrentFileScope log;
    if (!LoadConfigFile(path)) {
        AddLogLine("Failed to load configuration file. Please, fix errors above.");
        CloseCurrentFile();
        return OperationStatus::Refused;
    }
    AddLogLine("Scanning files...");
    // The lists keep the paths the files have before anything moves.
    const FileList icons("Icons", true);
    const FileList textures("Textures", true);
    const NifFileList meshes("Meshes", true);
    const FileList plugins("Plugins", false);

    // Everything that can be known to fail is found before the first change.
    const RenamePlan plan = PlanRenames(textures, icons, meshes);
    CheckMeshesReadable(meshes);
    CheckPluginsUpdatable(plugins);

    RenameFolderFiles(textures, "texture files", plan.textures);
    AddLogLine("Updating meshes...");
    // The meshes still lie at their old paths; they move, already updated, below.
    for (std::uint32_t i = 0; i < meshes.count(); ++i) RenameNifTextures(*meshes.Item(i));
    RenameFolderFiles(icons, "icon files", plan.icons);
    RenameFolderFiles(meshes, "mesh files", plan.meshes);
    AddLogLine("Updating plugins...");
    for (std::uint32_t i = 0; i < plugins.count(); ++i)
        UpdatePluginReferences(PLUGIN_FOLDER_PREFIX, FileNameOf(*plugins.Item(i)));

    if (!CloseCurrentFile()) FatalError("Cannot write log file %s", LOG_FILE_NAME);
    PrintMessage("!Renaming completed. Check %s for results.", LOG_FILE_NAME);
    return OperationStatus::Completed;
}

}  // namespace zv
