#pragma once
// The commands. Each runs to its end, reports through the message log, or ends the process
// through FatalError.

#include <optional>
#include <string>
#include <vector>

namespace zv {

// How a command ended, for the command line's exit code.
enum class OperationStatus {
    Completed,  // the operation ran to its end
    Refused,    // it did not run or refused (configuration with errors, nothing to pack, a
                // refusal of a check before any change, ...)
    ProblemsFound,  // it ran to its end and found problems (a damaged archive, missing references, ...)
};

// Where the game's own resources lie, for the names a mod uses but does not hold.
struct GameData {
    std::vector<std::string> folders;   // data folders, each holding Icons, Textures and Meshes
    std::vector<std::string> archives;  // BSA archives (names icons\..., textures\..., meshes\...)
};

// Writes a rename configuration that maps every resource file to itself.
OperationStatus GenerateConfigTemplate(const std::string& path);

// Renames and moves files by a configuration and rewrites every reference to them.
OperationStatus RenameFiles(const std::string& path);

// Plans a rename by a configuration exactly as RenameFiles does and lists the plan in the
// Execution log, changing nothing on disk.
OperationStatus PreviewRename(const std::string& path);

// Takes the last rename back, finished or interrupted, from its journal.
OperationStatus UndoLastRename();

// Lists what UndoLastRename would do, changing nothing.
OperationStatus PreviewUndo();

// Writes the resource usage report.
OperationStatus CreateUsageReport(const std::string& path);

// Writes the usage report as one JSON document, with the missing references found against the
// mod and the game's data.
OperationStatus CreateUsageReportJson(const std::string& path, const GameData& game);

// Lists every name that a mesh or plugin uses and that neither the mod nor the game's data
// holds, as lines or (json) as one JSON document; ProblemsFound when any is missing.
OperationStatus CheckMissingReferences(const GameData& game, bool json);

// How a deletion deletes.
enum class DeleteMode {
    Trash,        // moves the files into the state folder's trash, so that undo can take it back
    DryRun,       // lists what would go and changes nothing
    Permanently,  // removes the files for good
};

class ScanCache;

// Deletes the resource files that nothing uses, in passes until nothing more becomes unused. With
// `reading`, the plugins and meshes are taken as a reading of the same folder kept them (the
// question's, while the folder lock has been held since), not read again.
OperationStatus DeleteUnusedFiles(DeleteMode mode = DeleteMode::Trash, ScanCache* reading = nullptr);

// Packs Icons, Textures and Meshes into a BSA archive and validates it.
OperationStatus CreateBsaArchive(const std::string& path);

// Lists the content of a BSA archive in the Execution log; refuses an archive it cannot read.
OperationStatus ListBsaArchive(const std::string& path);

// Checks a BSA archive: the reader's checks, the writer's order, where every file's data lies,
// and with a folder, every file's bytes against the file of that name below it.
OperationStatus VerifyBsaArchive(const std::string& path, const std::optional<std::string>& against);

// Writes every file of a BSA archive below a folder, after every check has passed.
OperationStatus ExtractBsaArchive(const std::string& path, const std::string& folder, bool overwrite);

}  // namespace zv
