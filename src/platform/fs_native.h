#pragma once
// What each platform's source file provides to the shared file services (fs_common.cpp).

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs.h"

namespace zv::platform::native {

// Renames a native path over another, replacing it in one step. False on failure, also when
// the target is read-only.
bool RenameReplace(const std::string& from, const std::string& to);

// The native path that a path's links lead to, link after link (a link that leads nowhere
// gives the path it names); the path itself when it is no link.
std::string FollowLinks(const std::string& path);

// What a crash-safe replace needs to know of its target (a native path) before it starts the
// new file, in one look-up where the platform can.
struct ReplacedTarget {
    bool isFolder = false;         // the path itself (not where a link leads) is a folder
    std::optional<unsigned> mode;  // the access rights of what it names, for the new file; none
                                   // when it names nothing or the platform keeps none
};
ReplacedTarget LookAtTarget(const std::string& path);

// Whether a native path names a regular file or nothing at all.
bool IsRegularOrMissing(const std::string& path);

// Removes a native path; false on failure.
bool Remove(const std::string& path);

// The name of the n-th temporary file of a process beside a native target: a dot name
// (".a.esp.zvtmp<pid>-<n>" beside "a.esp"), which no walk lists. Shared by the platforms.
std::string TempNameFor(const std::string& target, unsigned long processId, unsigned n);

// What creating a file under a new name came to.
enum class CreateResult { Created, NameTaken, Failed };

// Creates a file for writing under a native path that must name nothing yet (never opening what
// is there); the open file in file on success.
CreateResult CreateNewFile(const std::string& path, std::FILE*& file);

// Renames a native path to a target that named nothing when the caller looked, never replacing:
// false also when the target exists meanwhile.
bool RenameToMissing(const std::string& from, const std::string& to);

// Whether a file must be closed before it can be removed.
extern const bool REMOVE_NEEDS_CLOSE;

// The longest entry name and path that the platform's file systems take (NameLimits).
extern const NameLimits NAME_LIMITS;

// The separator of native paths.
extern const char SEPARATOR;

// Creates a native folder; false on failure, also when it exists.
bool MakeFolder(const std::string& path);

// Opens (creating it when asked to) a lock file and locks it whole without waiting; on success
// the native handle is stored in handle. A missing one that is not created is Unavailable.
FolderLock::State LockFile(const std::string& path, std::intptr_t& handle, bool create);

// Unlocks and closes a lock file opened by LockFile.
void UnlockFile(std::intptr_t handle);

// The id of the running process.
unsigned long ProcessId();

// Gives a new file the access rights of the file it is to replace (ReplacedTarget::mode).
void SetPermissions(std::FILE* file, unsigned mode);

// Starts writing a file's flushed bytes to the disk without waiting; nothing where the platform
// cannot.
void StartWriteback(std::FILE* file);

// Flushes to the disk, once each, every file system that holds one of the native paths. False
// on failure, and where the platform cannot.
bool SyncFileSystemsOf(const std::vector<std::string>& paths);

// The entries of a native folder without "." and "..", sorted as ListDirectory sorts them,
// told to the listing observer; nothing when the folder cannot be listed.
std::optional<std::vector<DirEntry>> ListFolder(const std::string& nativeFolder);

// Tells the listing observer, if any, that a native folder is being listed.
void NoteListing(const std::string& nativeFolder);

// Opens a native path with a C runtime mode.
std::FILE* Open(const std::string& path, const char* mode);

// Opens a device or pipe (no regular file) to write to it directly, never waiting: a pipe that no
// one reads fails at once rather than blocking the run.
std::FILE* OpenDirect(const std::string& path);

}  // namespace zv::platform::native
