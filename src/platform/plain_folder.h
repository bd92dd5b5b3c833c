#pragma once
// Folders and files reached without following a link: for the tool's own state folder in a mod,
// which a download may have made a link, a junction, a pipe or anything else. A folder is held
// open by its handle, and its entries are named relative to that handle (openat on POSIX; on
// Windows the folder is held so that it cannot be swapped, and every entry's attributes are
// checked before use), so that no link can redirect what is read, written, linked or removed.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::platform {

// What a path names itself, its last component not followed when it is a link.
enum class PlainKind {
    Missing,  // nothing
    File,     // a regular file
    Folder,   // a folder, no link, junction or other reparse point
    Other,    // a link, a junction or reparse point, a pipe, a socket or a device
};

// What an entry of a path is, as the path itself names it (a link is Other).
PlainKind LookAtPlain(std::string_view path);

// What opening a plain folder or file came to.
enum class PlainResult { Opened, Missing, NotPlain, Failed };

// A folder opened without following a link. Closed by its destructor.
class PlainFolder {
public:
    PlainFolder() = default;
    ~PlainFolder() { Close(); }
    PlainFolder(const PlainFolder&) = delete;
    PlainFolder& operator=(const PlainFolder&) = delete;

    // Opens a folder named by a system path (its folders resolved as every path is); the path's
    // last component must be a folder itself. With create, a missing folder is made first.
    PlainResult Open(std::string_view path, bool create);
    // Opens the entry `name` of another plain folder as this one, as Open does.
    PlainResult OpenIn(const PlainFolder& parent, std::string_view name, bool create);
    void Close();
    bool IsOpen() const { return handle_ != NO_HANDLE; }

    // What an entry of the folder is.
    PlainKind Look(std::string_view name) const;
    // Opens an entry as a regular file with a C mode: "rb" to read, "ab" to append, "wb" to
    // create or empty it, "wbx" to create it new. Never follows a link, never waits on a pipe;
    // anything but a regular file, and a file to write that has a second name, gives NotPlain.
    std::FILE* OpenFile(std::string_view name, const char* mode, PlainResult& result) const;
    // The names of the folder's entries, without "." and ".."; nothing when it cannot be read.
    std::optional<std::vector<std::string>> List() const;
    // Removes an entry that is no folder (a link goes, never what it leads to). False on failure.
    bool RemoveEntry(std::string_view name) const;
    // Removes an empty folder of the folder (a link to a folder is no folder). False on failure.
    bool RemoveFolder(std::string_view name) const;
    // Renames an entry to another name of the folder, replacing it. False on failure.
    bool Rename(std::string_view from, std::string_view to) const;
    // Makes a hard link `name` in the folder to a file named by a system path (a link there is
    // linked itself, never followed). False on failure and where links cannot be made.
    bool LinkFrom(std::string_view existing, std::string_view name) const;
    // Renames a regular file of the folder over a file named by a system path, replacing it in
    // one step (never a read-only one). False on failure, also when the entry is no regular file.
    bool MoveOut(std::string_view name, std::string_view target) const;

private:
    static constexpr std::intptr_t NO_HANDLE = -1;
    std::intptr_t handle_ = NO_HANDLE;  // the native descriptor or handle
    std::string native_;                // the folder's native path
};

// Why a file named by a path cannot be read as a regular file: it is a folder, a pipe, a device
// or a socket (also where a link leads). For the files read by name, which are refused unless
// they are regular files.
bool IsNonRegular(std::string_view path);

// Why a file read by name could not be opened, for its error: "%s is not a regular file" when it
// is no regular file, else "Cannot open file %s".
std::string CannotOpenMessage(std::string_view path);

}  // namespace zv::platform
