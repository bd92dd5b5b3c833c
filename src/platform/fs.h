#pragma once
// File services: the only code of the core that talks to the operating system.
//
// Paths come in as the system names files: relative to the working directory, with backslashes
// (forward slashes are accepted too), or absolute. On a case-sensitive file system each
// component resolves the way Windows resolves it: as spelled when that entry exists, otherwise
// the entry of that directory equal to it without regard to case (the smallest by byte order),
// otherwise as spelled.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zv::platform {

// What a directory entry is, as a walk must tell it apart.
enum class EntryType {
    File,             // a regular file, or a link to one
    Directory,        // a folder, not reached through a link
    LinkToDirectory,  // a symbolic link to a folder, a junction or another reparse point
    Other,            // a pipe, socket or device, or a link that leads nowhere
};

// One entry of a directory listing.
struct DirEntry {
    std::string name;
    bool isDirectory = false;  // a folder, also through a link
    EntryType type = EntryType::File;
};

// The native path that a system path names (case-resolved on case-sensitive file systems).
std::string NativePath(std::string_view path);

// While one lives, on the thread that made it, each folder that paths name is resolved once and
// remembered (only folders that exist whole): for a command that creates, moves and removes no
// folder meanwhile, so that a path costs the look-up of its last component only.
class ResolvedFolders {
public:
    ResolvedFolders();
    ~ResolvedFolders();
    ResolvedFolders(const ResolvedFolders&) = delete;
    ResolvedFolders& operator=(const ResolvedFolders&) = delete;

    // The one that lives on this thread, or none.
    static ResolvedFolders* Current();
    // A folder's remembered native path, or none.
    const std::string* Find(std::string_view folder) const;
    void Keep(std::string_view folder, std::string native);

private:
    std::unordered_map<std::string, std::string> folders_;
    ResolvedFolders* previous_;
};

// The process's current directory, as a native path.
std::string CurrentDirectory();

// Makes a native path the current directory; false when it cannot be entered.
bool ChangeDirectory(const std::string& nativePath);

// Whether an entry (file or directory) of that name exists.
bool Exists(std::string_view path);

// The native path of an existing entry (file or directory), or none: Exists and NativePath in
// one, answered from the folder index's listing where one lives on this thread.
std::optional<std::string> ExistingNativePath(std::string_view path);

// Whether an entry exists under exactly this spelling of its last component (its folders resolved
// as every path is), where a look-up by name finds any spelling.
bool ExistsAsSpelled(std::string_view path);

// Whether the path names an existing directory.
bool IsDirectory(std::string_view path);

// The size of an existing file, or nothing.
std::optional<std::uint64_t> FileSize(std::string_view path);

// The entries of a directory without "." and "..", sorted without regard to case (ties by plain
// byte order); nothing when the directory cannot be listed.
std::optional<std::vector<DirEntry>> ListDirectory(std::string_view path);

// Whether a crash-safe replace of the path can succeed as far as its rights go: true when it
// does not exist or is not read-only (a read-only file is never replaced).
bool CanReplace(std::string_view path);

// Renames a file; never replaces an existing target. False on any failure.
bool RenameNoReplace(std::string_view from, std::string_view to);

// RenameNoReplace to a target that the caller knows names nothing in any spelling: only its
// folder is resolved, its name is taken as spelled and not looked for among the folder's entries.
bool RenameToNewName(std::string_view from, std::string_view to);

// Removes a file; a read-only file is left as it is. False on failure.
bool RemoveFile(std::string_view path);

// Creates one directory (its parent must exist). False on failure, also when it exists.
bool MakeDirectory(std::string_view path);

// MakeDirectory of a folder that the caller knows names nothing in any spelling: only its parent
// is resolved, its name is taken as spelled and not looked for among the parent's entries.
bool MakeNewDirectory(std::string_view path);

// Creates a folder and every missing folder above it. False when one cannot be created.
bool MakeFolders(std::string_view path);

// Removes one directory when it is empty. False on failure, also when it is not empty.
bool RemoveEmptyDirectory(std::string_view path);

// Makes a second name (a hard link), given as a native path, for an existing file; never
// replaces. False on failure, for example on a file system without hard links.
bool MakeHardLink(std::string_view existing, const std::string& nativeLink);

// The native path of an entry of a native folder, its name taken as spelled: for the names the
// tool gives its own files, which need no search for another spelling.
std::string NativeChild(const std::string& nativeFolder, std::string_view name);

// Opens a native path as the C runtime does (mode "rb", "wb", ...), without resolving it.
std::FILE* OpenNativeFile(const std::string& nativePath, const char* mode);

// Renames a file over another in one step (the crash-safe replace's last step). False on
// failure, also when the target is read-only.
bool RenameOver(std::string_view from, std::string_view to);

// The id of this process, as the names of its temporary files hold it.
std::uint64_t ProcessId();

// Whether a directory entry is a temporary file that a ReplaceWriter of process `processId`
// made beside a target of that file name (names compared without regard to case).
bool IsTemporaryOf(std::string_view entryName, std::string_view targetName, std::uint64_t processId);

// Reads a whole file. False when it cannot be opened or read.
bool ReadWholeFile(std::string_view path, std::vector<std::uint8_t>& data);

// Reads the rest of an open file. False when it cannot be read.
bool ReadOpenFile(std::FILE* file, std::vector<std::uint8_t>& data);

// Whether two paths name the same existing file or directory.
bool SameFile(std::string_view a, std::string_view b);

// Why files cannot be created in a folder, in the system's words ("Permission denied"), or
// nothing when they can.
std::optional<std::string> FolderWriteProblem(std::string_view folder);

// Whether standard input is a terminal (someone can answer a question).
bool StdinIsTerminal();

// Whether standard error is a terminal (a progress line can be shown and erased there).
bool StderrIsTerminal();

// Opens a file in binary mode as the C runtime does (mode "rb", "wb", ...), path resolved.
std::FILE* OpenFile(std::string_view path, const char* mode);

// Closes a C file on every way out; for reads, where closing cannot lose data.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Flushes a file's data to the disk. False on failure.
bool SyncFile(std::FILE* file);

// Whether the file system can flush every file of a folder's file system to the disk in one
// step (SyncFileSystem): many files written together then need one flush, not one each.
bool FileSystemSyncsAtOnce();

// Flushes every written file of the file system that holds the folder to the disk. False on
// failure, and where the platform cannot (FileSystemSyncsAtOnce is false).
bool SyncFileSystem(std::string_view folder);

// Moves an open file's position to a byte from its start, also past 2 GiB. False on failure.
bool SeekFile(std::FILE* file, std::uint64_t position);

// A file opened for reading at any position, from several threads at once (pread on POSIX, a
// positioned ReadFile on Windows), so that stretches of one file can be read side by side.
class PositionalFile {
public:
    explicit PositionalFile(std::string_view path);  // the path resolved as OpenFile resolves it
    ~PositionalFile();
    PositionalFile(const PositionalFile&) = delete;
    PositionalFile& operator=(const PositionalFile&) = delete;

    bool IsOpen() const { return handle_ != NO_HANDLE; }
    // Reads up to size bytes at a position from the file's start: the count read, less than
    // size only where the file ends; nothing when the read fails.
    std::optional<std::size_t> ReadAt(std::uint64_t position, void* data, std::size_t size) const;

private:
    static constexpr std::intptr_t NO_HANDLE = -1;
    std::intptr_t handle_ = NO_HANDLE;  // the native descriptor or handle
};

// What a replace does when the target is a symbolic link.
enum class LinkPolicy {
    // The link itself is replaced by the new file: for the files of the mod folder and the log,
    // whose fixed names may come from a download.
    ReplaceLink,
    // The link is followed and its final target replaced, beside that target; the link stays.
    // A final target that exists and is not a regular file (a device, a pipe) is written
    // directly, never replaced. For the paths that the user chose.
    FollowLink,
};

// A file written whole to a temporary file beside the target and then renamed over it, so that
// the target is either the old file or the complete new one. Every write is checked; a writer
// that is destroyed without a successful Commit removes its temporary file.
class ReplaceWriter {
public:
    explicit ReplaceWriter(std::string_view target, LinkPolicy links = LinkPolicy::ReplaceLink);
    // A writer of a target given as a native path already (NativePath, NativeChild), which is
    // looked up no further: for many files written into folders resolved once. Links are
    // replaced, as with LinkPolicy::ReplaceLink. A target that named nothing when the caller
    // looked (targetIsNew) is put in place by a rename that never replaces, which needs no look
    // at the target first; a file that has appeared there meanwhile is replaced as any other.
    // An unbuffered writer hands each Write to the system as it is: for large blocks.
    // With neverReplace, a file that has appeared at a new target meanwhile is left alone and
    // the commit fails.
    struct Native {
        bool targetIsNew = false;
        bool unbuffered = false;
        bool neverReplace = false;
    };
    ReplaceWriter(Native native, std::string nativeTarget);
    ~ReplaceWriter();
    ReplaceWriter(const ReplaceWriter&) = delete;
    ReplaceWriter& operator=(const ReplaceWriter&) = delete;

    // Whether the temporary file could be created.
    bool IsOpen() const { return file_ != nullptr; }
    // Appends bytes; false (and the writer failed) when the write does not go through whole.
    bool Write(const void* data, std::size_t size);
    bool Write(std::span<const std::uint8_t> data) { return Write(data.data(), data.size()); }
    // Starts writing what was written so far to the disk without waiting for it, so that the
    // flush of Close or Commit finds less left to do; nothing where the platform cannot. Bytes
    // that the system does not take fail the next Write, Close or Commit.
    void StartFlush();
    // Flushes (unless told not to) and closes the temporary file without renaming it yet, so that
    // many files can be flushed together before any of them replaces its target. False on any
    // failure; Commit then fails too.
    bool Close(bool flushToDisk = true);
    // Closes (flushing unless told not to) and renames over the target. False on any failure.
    bool Commit(bool flushToDisk = true);
    // The native path of the target (after the links, when followed).
    const std::string& NativeTarget() const { return target_; }

private:
    void Begin();  // makes the temporary file beside target_
    void Discard();
    std::string target_;
    std::string temp_;  // empty when the target is written directly
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    bool closed_ = false;      // Close has run
    bool targetIsNew_ = false;  // the target named nothing when the writer was made
    bool neverReplace_ = false;  // a new target is put in place only while it names nothing
};

// While one collects, the Commit of a ReplaceWriter of one of its targets does not rename yet:
// it closes its complete temporary file beside the target (flushed to the disk only where the
// platform cannot flush many files at once) and leaves it here, so that many rewritten files
// reach the disk with one flush (SyncAll) before any of them takes its place (Replace). Other
// targets are replaced at once. One at a time in the process.
class DeferredReplaces {
public:
    // The targets as native paths (NativePath), each once.
    explicit DeferredReplaces(const std::vector<std::string>& nativeTargets);
    // Removes every temporary file that has not taken its place.
    ~DeferredReplaces();
    DeferredReplaces(const DeferredReplaces&) = delete;
    DeferredReplaces& operator=(const DeferredReplaces&) = delete;

    // Later commits replace their targets at once again.
    void StopCollecting();
    // Flushes every temporary file left here and the files of the given native paths to the
    // disk: one flush of each file system that holds one where the platform can, else nothing
    // more (each was flushed as it was closed; the caller flushes its own open files). False on
    // failure.
    bool SyncAll(const std::vector<std::string>& moreNativePaths);
    // Renames the temporary file of the index-th target over it; true when none was left here
    // for it. False on failure; the temporary file is then removed.
    bool Replace(std::size_t index);

private:
    friend class ReplaceWriter;
    // Leaves a committed temporary file of a target, if it is one of the targets; several
    // writers may do so at once, each for a target of its own.
    bool Keep(const std::string& target, std::string& temp);

    std::vector<std::string> targets_;
    std::unordered_map<std::string, std::size_t> index_;  // target to its index
    std::vector<std::string> temps_;  // by target index; empty for none left here
    bool collecting_ = true;
};

// The longest name of one entry and the longest whole path (as the system spells it, from the
// root) that the file system takes, in bytes; and how many bytes a temporary file's name beside
// a target adds to the target's name at most.
struct NameLimits {
    std::size_t component = 255;
    std::size_t path = 4095;
    std::size_t temporaryExtra = 0;
};
NameLimits FileSystemNameLimits();

// Whether a directory entry's name is that of a temporary file that an earlier run of the tool
// left behind: "<name>.zvtmp<pid>-<n>" (with or without the leading dot) of another process.
bool IsLeftoverTemporaryName(std::string_view name);

// Whether a process of that id is running now (a process that cannot be asked counts as running).
bool ProcessIsRunning(std::uint64_t processId);

// Removes the temporary files in a folder that runs no longer running left beside their targets
// (of any target, or of the target named when given): for folders outside a mod, where no lock
// tells that no other run writes there. The paths removed, as the folder's path and the name.
std::vector<std::string> RemoveTemporariesOfEndedRuns(std::string_view folder, std::string_view targetName = {});
// RemoveTemporariesOfEndedRuns of the one target a path names, in its folder.
std::vector<std::string> RemoveTemporariesOfEndedRunsBeside(std::string_view target);

// Sees every crash-safe replace of the process: the bytes written and the moment between the
// complete temporary file and the rename over the target. For the rename journal, which records
// a rewritten file's new content before the file takes it.
class ReplaceObserver {
public:
    virtual ~ReplaceObserver() = default;
    // Bytes appended to the temporary file of a target (native path).
    virtual void Wrote(const std::string& nativeTarget, std::span<const std::uint8_t> data) = 0;
    // The temporary file is complete; false stops the replace (it then fails).
    virtual bool BeforeReplace(const std::string& /*nativeTarget*/) { return true; }
};

// Makes an observer see every later replace; nullptr for none.
void SetReplaceObserver(ReplaceObserver* observer);

// Sees every listing of a folder that the file services make, on any thread (a walk's, a
// look-up's without regard to case, the folder index's): for tests of how often a command lists.
class ListingObserver {
public:
    virtual ~ListingObserver() = default;
    // A native folder is being listed; may be called from several threads at once.
    virtual void Listed(const std::string& nativeFolder) = 0;
};

// Makes an observer see every later listing; nullptr for none.
void SetListingObserver(ListingObserver* observer);

// Removes the temporary file of every writer that has not finished; for the fatal exit, which
// ends the process without running destructors.
void RemovePendingTemporaries();

// The lock that lets one command at a time work in a mod folder: an operating-system lock on a
// file in the tool's state folder, released by the system when the process ends however it
// ends (flock on POSIX, LockFileEx on Windows).
class FolderLock {
public:
    enum class State {
        Held,         // this process holds the lock
        Busy,         // another process holds it
        Unavailable,  // the lock file cannot be made (a folder that cannot be written)
        NotPlain,     // the state folder or its lock file is a link, a pipe or the like: refused
    };

    FolderLock() = default;
    ~FolderLock() { Release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Tries, without waiting, to take the lock of the folder whose state folder is given
    // (".zorvalith" of the working directory), creating the folder and "lock" in it as needed;
    // neither is followed when it is a link, and a lock file that is no regular file is refused.
    // Without create, nothing is made: a folder without a lock file is one that no other command
    // holds (Unavailable), and a lock file there is taken as it is.
    State Acquire(std::string_view stateFolder = STATE_FOLDER, bool create = true);
    // Gives the lock back; nothing when it is not held.
    void Release();
    bool IsHeld() const { return handle_ != NO_HANDLE; }

    // Whether some lock of this process is held now: the walks then may tidy the folder.
    static bool HeldByThisProcess();

    // The tool's own state folder in the mod folder.
    static constexpr const char* STATE_FOLDER = ".zorvalith";

private:
    static constexpr std::intptr_t NO_HANDLE = -1;
    std::intptr_t handle_ = NO_HANDLE;  // the native descriptor or handle of the lock file
};

// Replaces a whole file crash-safely with the given bytes. False on failure; the old file then
// stays as it was and no temporary file is left.
bool ReplaceFile(std::string_view path, std::span<const std::uint8_t> data, bool flushToDisk = true);

// A text file written with CR LF line ends on every platform: each "\n" written becomes CR LF.
// It is written through the crash-safe replace: the old file stays whole until Close has
// written the new one completely. Write failures are remembered and reported by Close.
class TextFile {
public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Starts the new file. False when it cannot be started.
    bool Open(std::string_view path, LinkPolicy links = LinkPolicy::ReplaceLink);
    bool IsOpen() const { return writer_ != nullptr; }
    // Writes text, turning each "\n" into CR LF.
    void Write(std::string_view text);
    // Puts the file in place of the old one; false when any write or the replace failed.
    bool Close();

private:
    std::unique_ptr<ReplaceWriter> writer_;
    bool failed_ = false;
};

}  // namespace zv::platform
