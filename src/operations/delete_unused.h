#pragma once
// Deleting the resource files that nothing uses.

#include <memory>
#include <optional>
#include <string>

namespace zv {

// Deletes the file of every rename table entry without references, logging each; the folder
// name ("Icons", "Meshes" or "Textures") is the folder the entries' names are relative to.
void DeleteUnreferenced(const char* folderName);

class ScanCache;

// The dialog's question before a deletion, with the count and size of what it would delete;
// nothing when the deletion cannot run (after saying why). With `reading`, what the question read
// of the plugins and meshes is kept there, for the deletion that follows under the same lock.
std::optional<std::string> DeleteQuestion(std::shared_ptr<ScanCache>* reading = nullptr);

}  // namespace zv
