#pragma once
// A plugin's and a mesh's rewrite on their own, as the rename carries them out: planned, counted,
// logged and written.

#include <string>

namespace zv::test {

// Plans one plugin's changes, counts them, logs the plugin's block and writes it when it changes.
void UpdatePlugin(const std::string& folderPrefix, const std::string& fileName);

// Reads one mesh, counts its renamed texture names, logs its block and writes it when it changes.
void RenameMesh(const std::string& meshPath);

}  // namespace zv::test
