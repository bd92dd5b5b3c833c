// File services on POSIX systems (Linux): case-resolving paths over a case-sensitive file system.

#include <dirent.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <pthread.h>
#include <signal.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>

#include "platform/allocator.h"
#include "platform/folder_index.h"
#include "platform/fs.h"
#include "platform/fs_native.h"
#include "platform/interrupt.h"
#include "platform/names.h"

namespace zv::platform {
namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string Join(const std::string& base, std::string_view name) {
    if (base.empty()) return std::string(name);
    if (base.back() == '/') return base + std::string(name);
    return base + "/" + std::string(name);
}

// Opens a native path for reading when it names a regular file (also through links), without
// waiting on a pipe or a device; -1 otherwise.
int OpenRegularForReading(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    // The flag stays: it has no effect on a regular file, and clearing it would cost two more
    // calls of the system for every file read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

bool LstatExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The entry of a directory equal to name without regard to case, the smallest by byte order; from
// the folder index's listing while one lives on this thread.
std::optional<std::string> FindNoCase(const std::string& dir, std::string_view name) {
    if (FolderIndex* index = FolderIndex::Current()) {
        const DirEntry* found = index->FindNoCase(dir, name);
        return found != nullptr ? std::optional<std::string>(found->name) : std::nullopt;
    }
    const std::string folder = dir.empty() ? std::string(".") : dir;
    DirHandle d(opendir(folder.c_str()));
    if (!d) return std::nullopt;
    native::NoteListing(folder);
    std::optional<std::string> best;
    while (dirent* e = readdir(d.get())) {
        std::string_view entry(e->d_name);
        if (EqualNoCase(entry, name) && (!best || entry < *best)) best = std::string(entry);
    }
    return best;
}

bool StatDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What an entry is: the listing's own type where it is sure, lstat and stat otherwise.
EntryType TypeOf(const std::string& path, unsigned char listedType) {
    if (listedType == DT_REG) return EntryType::File;
    if (listedType == DT_DIR) return EntryType::Directory;
    struct stat st;
    if (listedType == DT_UNKNOWN) {
        if (lstat(path.c_str(), &st) != 0) return EntryType::Other;
        if (S_ISREG(st.st_mode)) return EntryType::File;
        if (S_ISDIR(st.st_mode)) return EntryType::Directory;
        if (!S_ISLNK(st.st_mode)) return EntryType::Other;
    } else if (listedType != DT_LNK) {
        return EntryType::Other;
    }
    // A link: what it leads to decides; a link that leads nowhere is no regular file.
    if (stat(path.c_str(), &st) != 0) return EntryType::Other;
    if (S_ISDIR(st.st_mode)) return EntryType::LinkToDirectory;
    return S_ISREG(st.st_mode) ? EntryType::File : EntryType::Other;
}

// Resolves the components of path one by one onto out, a native path already resolved;
// resolving tells whether every component so far exists (nothing below a missing one can).
void ResolveOnto(std::string& out, std::string_view path, bool& resolving) {
    std::size_t pos = 0;
    while (pos < path.size()) {
        std::size_t end = pos;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        std::string_view part = path.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty()) continue;
        if (part == "." || part == ".." || !resolving) {
            out = Join(out, part);
            continue;
        }
        std::string spelled = Join(out, part);
        if (LstatExists(spelled)) {
            out = std::move(spelled);
        } else if (auto found = FindNoCase(out, part)) {
            out = Join(out, *found);
        } else {
            out = std::move(spelled);
            resolving = false;  // nothing below a missing component can exist
        }
    }
}

// The resolution of a whole path: its native form, and whether every component exists.
std::string ResolvePath(std::string_view path, bool& resolving) {
    std::string out = (!path.empty() && IsSeparator(path[0])) ? "/" : "";
    resolving = true;
    ResolveOnto(out, path, resolving);
    return out;
}

// NativePath, and whether every component of the path exists.
std::string Resolve(std::string_view path, bool& resolving) {
    resolving = true;
    std::string out;
    ResolvedFolders* folders = ResolvedFolders::Current();
    std::size_t cut = path.size();
    while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
    if (folders != nullptr && cut > 1) {
        // The folder part resolved once per command; only the last component is looked up.
        const std::string_view folder = path.substr(0, cut - 1);
        if (const std::string* known = folders->Find(folder)) {
            out = *known;
        } else {
            out = ResolvePath(folder, resolving);
            if (resolving) folders->Keep(folder, out);
        }
        ResolveOnto(out, path.substr(cut), resolving);
    } else {
        out = ResolvePath(path, resolving);
    }
    return out;
}

// The native path of a folder that a new name goes into: remembered by the resolved folders,
// where they live, once it exists.
std::string NativeFolder(std::string_view folder) {
    ResolvedFolders* folders = ResolvedFolders::Current();
    if (folders != nullptr) {
        if (const std::string* known = folders->Find(folder)) return *known;
    }
    bool resolving = true;
    std::string native = Resolve(folder, resolving);
    if (folders != nullptr && resolving) folders->Keep(folder, native);
    return native;
}

// The native path of a name that names nothing in any spelling: its folder resolved, the name
// as spelled.
std::string NativeNewPath(std::string_view path) {
    std::size_t cut = path.size();
    while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
    const std::string folder = cut > 1 ? NativeFolder(path.substr(0, cut - 1)) : std::string(cut == 1 ? "/" : "");
    return Join(folder, path.substr(cut));
}

}  // namespace

std::string NativePath(std::string_view path) {
    bool resolving = true;
    std::string out = Resolve(path, resolving);
    return out.empty() ? std::string(".") : out;
}


std::string CurrentDirectory() {
    std::string buffer(256, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

bool ChangeDirectory(const std::string& nativePath) { return chdir(nativePath.c_str()) == 0; }

bool Exists(std::string_view path) {
    struct stat st;
    return stat(NativePath(path).c_str(), &st) == 0;
}

std::optional<std::string> ExistingNativePath(std::string_view path) {
    std::size_t cut = path.size();
    while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
    const std::string_view name = path.substr(cut);
    FolderIndex* index = FolderIndex::Current();
    if (index != nullptr && cut > 1 && !name.empty() && name != "." && name != "..") {
        // The folder resolved (once, where resolved folders live), the name looked up in its
        // listing: no call of the system for a name that is there or not.
        const std::string folder = NativeFolder(path.substr(0, cut - 1));
        const DirEntry* entry = index->FindAsResolved(folder, name);
        if (entry == nullptr) return std::nullopt;
        // A pipe or a device exists; a link that leads nowhere does not: the system tells.
        if (entry->type != EntryType::Other) return Join(folder, entry->name);
    }
    std::string native = NativePath(path);
    struct stat st;
    if (stat(native.c_str(), &st) != 0) return std::nullopt;
    return native;
}

bool IsDirectory(std::string_view path) { return StatDirectory(NativePath(path)); }

std::optional<std::uint64_t> FileSize(std::string_view path) {
    struct stat st;
    if (stat(NativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool ExistsAsSpelled(std::string_view path) {
    // The resolution takes the entry spelled so when there is one.
    const std::optional<std::string> native = ExistingNativePath(path);
    if (!native) return false;
    std::size_t cut = path.size();
    while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
    const std::size_t nativeCut = native->rfind('/');
    return std::string_view(*native).substr(nativeCut == std::string::npos ? 0 : nativeCut + 1) == path.substr(cut);
}

std::optional<std::vector<DirEntry>> native::ListFolder(const std::string& dir) {
    DirHandle d(opendir(dir.empty() ? "." : dir.c_str()));
    if (!d) return std::nullopt;
    NoteListing(dir.empty() ? std::string(".") : dir);
    std::vector<DirEntry> entries;
    while (dirent* e = readdir(d.get())) {
        std::string_view name(e->d_name);
        if (name == "." || name == "..") continue;
        const EntryType type = TypeOf(Join(dir, name), e->d_type);
        entries.push_back({std::string(name),
                           type == EntryType::Directory || type == EntryType::LinkToDirectory, type});
    }
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
        const int c = CompareNoCase(a.name, b.name);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return entries;
}

namespace {

// RenameNoReplace of native paths.
bool RenameNativeNoReplace(const std::string& src, const std::string& dst) {
    if (renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
    // The file system cannot rename without replace: a hard link fails when the target exists.
    if (link(src.c_str(), dst.c_str()) == 0) {
        if (unlink(src.c_str()) == 0) return true;
        unlink(dst.c_str());
        return false;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return false;
    // No hard links either (FAT and the like): test, then rename.
    if (LstatExists(dst)) return false;
    return rename(src.c_str(), dst.c_str()) == 0;
}

}  // namespace

bool RenameNoReplace(std::string_view from, std::string_view to) {
    return RenameNativeNoReplace(NativePath(from), NativePath(to));
}

bool RenameToNewName(std::string_view from, std::string_view to) {
    return RenameNativeNoReplace(NativePath(from), NativeNewPath(to));
}

namespace {

bool IsReadOnly(const std::string& nativePath) {
    struct stat st;
    return stat(nativePath.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

}  // namespace

bool CanReplace(std::string_view path) { return !IsReadOnly(NativePath(path)); }

bool RemoveFile(std::string_view path) {
    const std::string native = NativePath(path);
    // A read-only file is not removed, as on Windows, even where the folder's rights would let.
    if (IsReadOnly(native)) return false;
    return unlink(native.c_str()) == 0;
}

bool MakeDirectory(std::string_view path) { return mkdir(NativePath(path).c_str(), 0777) == 0; }

bool MakeNewDirectory(std::string_view path) { return mkdir(NativeNewPath(path).c_str(), 0777) == 0; }

bool RemoveEmptyDirectory(std::string_view path) { return rmdir(NativePath(path).c_str()) == 0; }

bool MakeHardLink(std::string_view existing, const std::string& nativeLink) {
    return ::link(NativePath(existing).c_str(), nativeLink.c_str()) == 0;
}

bool SameFile(std::string_view a, std::string_view b) {
    struct stat sa, sb;
    return stat(NativePath(a).c_str(), &sa) == 0 && stat(NativePath(b).c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::optional<std::string> FolderWriteProblem(std::string_view folder) {
    // As the system decides it for this process: rights, a read-only file system, a folder
    // that may not be changed.
    if (access(NativePath(folder).c_str(), W_OK | X_OK) == 0) return std::nullopt;
    return std::string(std::strerror(errno));
}

bool SyncFile(std::FILE* file) { return fsync(fileno(file)) == 0; }

bool FileSystemSyncsAtOnce() { return true; }

bool SyncFileSystem(std::string_view folder) {
    const int fd = open(NativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = syncfs(fd) == 0;
    return (close(fd) == 0) && ok;
}

PositionalFile::PositionalFile(std::string_view path) {
    const int fd = OpenRegularForReading(NativePath(path));
    if (fd >= 0) handle_ = fd;
}

PositionalFile::~PositionalFile() {
    if (IsOpen()) close(static_cast<int>(handle_));
}

std::optional<std::size_t> PositionalFile::ReadAt(std::uint64_t position, void* data, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(static_cast<int>(handle_), static_cast<char*>(data) + done, size - done,
                                  static_cast<off_t>(position + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;  // the file ends here
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool SeekFile(std::FILE* file, std::uint64_t position) {
    return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
}

bool StdinIsTerminal() { return isatty(STDIN_FILENO) != 0; }

void TuneAllocator() {
#if defined(__GLIBC__)
    // This also ends the allocator's own moving threshold for blocks mapped on their own: from
    // 128 KiB on each block is mapped and given back on its own, which keeps the peak lower.
    // Should the call fail, the allocator works as before.
    mallopt(M_TOP_PAD, 2 << 20);
#endif
}

void HandleInterrupts(void (*onInterrupt)()) {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
    // Blocked here and in every thread started later, so that only the waiting thread takes
    // them, where the program may do anything, not only what a signal handler may.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals, onInterrupt] {
        int received = 0;
        while (sigwait(&signals, &received) != 0) {
        }
        onInterrupt();
    }).detach();
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

bool ProcessIsRunning(std::uint64_t processId) {
    if (processId == 0 || processId > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) return false;
    // EPERM: it runs, under another user.
    return kill(static_cast<pid_t>(processId), 0) == 0 || errno != ESRCH;
}

namespace native {

// POSIX removes a file that is still open: the fatal exit need not close it, which another
// thread may still be writing.
const bool REMOVE_NEEDS_CLOSE = false;

bool RenameReplace(const std::string& from, const std::string& to) {
    // A read-only file is not replaced, as on Windows, even for a user whom the rename would let.
    if (IsReadOnly(to)) return false;
    return rename(from.c_str(), to.c_str()) == 0;
}

bool Remove(const std::string& path) { return unlink(path.c_str()) == 0; }

bool SyncFileSystemsOf(const std::vector<std::string>& paths) {
    std::vector<dev_t> synced;
    for (const std::string& path : paths) {
        struct stat st;
        if (stat(path.c_str(), &st) != 0) return false;
        if (std::find(synced.begin(), synced.end(), st.st_dev) != synced.end()) continue;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool ok = syncfs(fd) == 0;
        if (close(fd) != 0 || !ok) return false;
        synced.push_back(st.st_dev);
    }
    return true;
}

std::string FollowLinks(const std::string& path) {
    // As many links as the system itself follows before it gives up on a loop.
    constexpr int MAX_LINKS = 40;
    std::string current = path;
    for (int i = 0; i < MAX_LINKS; ++i) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t got = readlink(current.c_str(), target.data(), target.size());
        if (got < 0 || static_cast<std::size_t>(got) >= target.size()) return current;
        target.resize(static_cast<std::size_t>(got));
        const std::size_t slash = current.rfind('/');
        if (target.empty() || target[0] == '/' || slash == std::string::npos)
            current = std::move(target);
        else
            current = current.substr(0, slash + 1) + target;
    }
    return current;
}

ReplacedTarget LookAtTarget(const std::string& path) {
    ReplacedTarget target;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return target;
    target.isFolder = S_ISDIR(st.st_mode);
    // The rights of what a link leads to, as the system gives them to whoever opens it.
    if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0) return target;
    target.mode = static_cast<unsigned>(st.st_mode & 07777);
    return target;
}

bool IsRegularOrMissing(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

CreateResult CreateNewFile(const std::string& path, std::FILE*& file) {
    // "x" (O_EXCL): whatever has that name (a file, a link, a link that leads nowhere) is left
    // alone; "e": not inherited by other programs.
    file = std::fopen(path.c_str(), "wbxe");
    if (file != nullptr) return CreateResult::Created;
    return errno == EEXIST ? CreateResult::NameTaken : CreateResult::Failed;
}

bool RenameToMissing(const std::string& from, const std::string& to) { return RenameNativeNoReplace(from, to); }

// NAME_MAX and PATH_MAX less its NUL on POSIX; MAX_PATH less its NUL on Windows.
const NameLimits NAME_LIMITS = {255, 4095, 0};

const char SEPARATOR = '/';

bool MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

FolderLock::State LockFile(const std::string& path, std::intptr_t& handle, bool create) {
    // Not through a link: a lock file that leads elsewhere would lock something else.
    // Nor a pipe or a device, which the open must not wait on.
    const int fd = open(path.c_str(), O_RDWR | (create ? O_CREAT : 0) | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0 && errno == ENOENT && !create) return FolderLock::State::Unavailable;
    struct stat st;
    if (fd < 0 && (errno == ELOOP || errno == ENXIO || (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))))
        return FolderLock::State::NotPlain;
    if (fd < 0) return FolderLock::State::Unavailable;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return FolderLock::State::NotPlain;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        close(fd);
        return busy ? FolderLock::State::Busy : FolderLock::State::Unavailable;
    }
    handle = fd;
    return FolderLock::State::Held;
}

void UnlockFile(std::intptr_t handle) {
    const int fd = static_cast<int>(handle);
    flock(fd, LOCK_UN);
    close(fd);
}

unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }

void SetPermissions(std::FILE* file, unsigned mode) { fchmod(fileno(file), static_cast<mode_t>(mode)); }

std::FILE* Open(const std::string& path, const char* mode) {
    if (mode[0] != 'r') return std::fopen(path.c_str(), mode);
    // A file read by name is read only when it is a regular file: a pipe or a device would make
    // the read wait or never end. Opened without waiting, then looked at on its descriptor.
    const int fd = OpenRegularForReading(path);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) close(fd);
    return file;
}

std::FILE* OpenDirect(const std::string& path) {
    // A pipe whose reader is only starting gets a moment to open its end (ENXIO until then); one
    // that no one reads fails after it, instead of making the run wait forever.
    constexpr int TRIES = 200;
    constexpr auto PAUSE = std::chrono::milliseconds(10);
    int fd = -1;
    for (int i = 0; i < TRIES; ++i) {
        fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0 || errno != ENXIO) break;
        std::this_thread::sleep_for(PAUSE);
    }
    if (fd < 0) return nullptr;
    const int flags = fcntl(fd, F_GETFL);
    std::FILE* file = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "wb") : nullptr;
    if (file == nullptr) close(fd);
    return file;
}

void StartWriteback(std::FILE* file) {
#ifdef SYNC_FILE_RANGE_WRITE
    // Only a hint: the flush that follows decides whether the bytes reached the disk.
    sync_file_range(fileno(file), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)file;
#endif
}

}  // namespace native
}  // namespace zv::platform
