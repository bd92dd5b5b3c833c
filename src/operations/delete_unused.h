#pragma once
// Deleting the resource files that nothing uses.

namespace zv {

// Deletes the file of every rename table entry without references, logging each; the folder
// name ("Icons", "Meshes" or "Textures") is the folder the entries' names are relative to.
void DeleteUnreferenced(const char* folderName);

}  // namespace zv
