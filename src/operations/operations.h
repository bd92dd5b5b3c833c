#pragma once
// The five commands. Each runs to its end, reports through the message log, or ends the
// process through FatalError.

#include <string>

namespace zv {

// How a command ended, for the command line's exit code.
enum class OperationStatus {
    Completed,  // the operation ran to its end
    Refused,    // it did not run or refused (configuration with errors, nothing to pack, ...)
};

// Writes a rename configuration that maps every resource file to itself.
OperationStatus GenerateConfigTemplate(const std::string& path);

// Renames and moves files by a configuration and rewrites every reference to them.
OperationStatus RenameFiles(const std::string& path);

// Writes the resource usage report.
OperationStatus CreateUsageReport(const std::string& path);

// Deletes the resource files that nothing uses.
OperationStatus DeleteUnusedFiles();

// Packs Icons, Textures and Meshes into a BSA archive and validates it.
OperationStatus CreateBsaArchive(const std::string& path);

}  // namespace zv
