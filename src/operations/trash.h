#pragma once
// The trash of the deletes in the mod's state folder: each delete moves the files it deletes into
// a numbered folder of its own (.zorvalith\trash\<number>), below their stored paths, so that
// undo can move them back. The folders are made, listed and removed through the state folder's
// handles, never through a link.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Where the trash of a delete keeps a file of that stored path: .zorvalith\trash\<number>\<path>.
std::string TrashPath(std::uint64_t number, std::string_view storedPath);

// The folder of one delete's trash: .zorvalith\trash\<number>.
std::string TrashFolderPath(std::uint64_t number);

// The numbers of the deletes whose trash is kept, lowest first.
std::vector<std::uint64_t> TrashNumbers();

// Makes the folders on the way to a file's place in a delete's trash, each a plain folder of the
// one before; ends the run when one cannot be made or is no plain folder.
void MakeTrashFolders(std::uint64_t number, std::string_view storedPath);

// Removes the trash of one delete whole, through the folders' handles (a link goes, never what
// it leads to); false when something of it stays.
bool RemoveTrash(std::uint64_t number);

// Removes the folders of one delete's trash that are empty, deepest first, and the delete's
// folder when it is empty then; no file is removed.
void RemoveEmptyTrash(std::uint64_t number);

// The bytes that the trash holds, and in how many files; nothing when there is no trash.
struct TrashSize {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
};
std::optional<TrashSize> MeasureTrash();

// A size for a message: "512 bytes", "1.5 KB", "3.2 MB", "1.1 GB".
std::string SizeText(std::uint64_t bytes);

}  // namespace zv
