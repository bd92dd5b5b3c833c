// Plain folders and files on POSIX systems: every entry opened relative to its folder's
// descriptor, O_NOFOLLOW and O_NONBLOCK, and looked at with fstat before use.

#include "platform/plain_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/fs.h"

namespace zv::platform {
namespace {

// Does the work of a plain folder through one descriptor: Open and OpenIn get it from
// OpenFolderAt, and the entry methods hand it with the entry's name to the *at calls, so a folder
// renamed meanwhile is still the one worked on. Open must succeed first, as a closed folder makes
// each method fail or report Missing. KindOf sorts a stat result, and a link comes out as Other
// because Look and LookAtPlain do not follow it. MoveOut's target and IsNonRegular use stat
// instead, which does follow.
PlainKind KindOf(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return PlainKind::File;
    if (S_ISDIR(st.st_mode)) return PlainKind::Folder;
    return PlainKind::Other;
}

// Opens a folder at a descriptor (AT_FDCWD for the working directory) without following a link.
PlainResult OpenFolderAt(int at, const std::string& name, bool create, std::intptr_t& handle) {
    // EEXIST passes whatever holds the name, even a file or a link: the open below decides whether
    // it is a folder.
    if (create && mkdirat(at, name.c_str(), 0777) != 0 && errno != EEXIST) return PlainResult::Failed;
    const int fd = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        handle = fd;
        return PlainResult::Opened;
    }
    if (errno == ENOENT) return PlainResult::Missing;
    // Which of the two errors a link gives depends on the system, as O_DIRECTORY and O_NOFOLLOW
    // both refuse it.
    if (errno == ELOOP || errno == ENOTDIR) return PlainResult::NotPlain;
    struct stat st;
    // Any other error is settled by a look at the entry: a folder without read permission (EACCES)
    // is still a folder and gives Failed.
    if (fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode)) return PlainResult::NotPlain;
    return PlainResult::Failed;
}

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

PlainKind LookAtPlain(std::string_view path) {
    struct stat st;
    if (lstat(NativePath(path).c_str(), &st) != 0) return PlainKind::Missing;
    return KindOf(st);
}

PlainResult PlainFolder::Open(std::string_view path, bool create) {
    Close();
    native_ = NativePath(path);
    return OpenFolderAt(AT_FDCWD, native_, create, handle_);
}

PlainResult PlainFolder::OpenIn(const PlainFolder& parent, std::string_view name, bool create) {
    Close();
    // Tested after Close, so a folder passed as its own parent is already closed and gives Failed.
    if (!parent.IsOpen()) return PlainResult::Failed;
    native_ = NativeChild(parent.native_, name);
    return OpenFolderAt(Fd(parent.handle_), std::string(name), create, handle_);
}

void PlainFolder::Close() {
    if (IsOpen()) close(Fd(handle_));
    // Reset so that a second Close, or the destructor, cannot close a descriptor number that was
    // given out again.
    handle_ = NO_HANDLE;
}

PlainKind PlainFolder::Look(std::string_view name) const {
    struct stat st;
    if (!IsOpen() || fstatat(Fd(handle_), std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return PlainKind::Missing;
    return KindOf(st);
}

std::FILE* PlainFolder::OpenFile(std::string_view name, const char* mode, PlainResult& result) const {
    // The exits below that leave result alone, such as a failed ftruncate or fdopen, report Failed
    // through this.
    result = PlainResult::Failed;
    if (!IsOpen()) return nullptr;
    const std::string_view m(mode);
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    const char* cMode = "rb";
    if (m.starts_with('a')) {
        // Without O_CREAT, unlike fopen's "ab": appending to a missing file gives Missing.
        flags |= O_WRONLY | O_APPEND;
        cMode = "ab";
    } else if (m.starts_with('w')) {
        // O_TRUNC is left out because it would empty the file before the checks below. With "wbx"
        // an existing regular file gives EEXIST and so Failed, an existing link NotPlain.
        flags |= O_WRONLY | O_CREAT | (m.find('x') != std::string_view::npos ? O_EXCL : 0);
        cMode = "wb";
    } else {
        flags |= O_RDONLY;
    }
    const std::string entry(name);
    const int fd = openat(Fd(handle_), entry.c_str(), flags, 0666);
    if (fd < 0) {
        // Kept because fstatat below may overwrite errno. ENXIO is what a pipe without a reader
        // gives to a non-blocking open for writing.
        const int error = errno;
        struct stat st;
        if (error == ELOOP || error == ENXIO ||
            (fstatat(Fd(handle_), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)))
            result = PlainResult::NotPlain;
        else if (error == ENOENT)
            result = PlainResult::Missing;
        return nullptr;
    }
    struct stat st;
    const bool looked = fstat(fd, &st) == 0;
    // A file written here must be this folder's own: a second name (a hard link) could be a file
    // anywhere else on the disk.
    if (!looked || !S_ISREG(st.st_mode) || (!m.starts_with('r') && st.st_nlink != 1)) {
        if (looked) result = PlainResult::NotPlain;
        close(fd);
        return nullptr;
    }
    // Emptied only now that it is known to be a regular file: a pipe or a device is left alone.
    const bool emptied = !m.starts_with('w') || ftruncate(fd, 0) == 0;
    // O_NONBLOCK was needed for the open alone. The flags are read first so that clearing it keeps
    // O_APPEND.
    const int plain = fcntl(fd, F_GETFL);
    if (!emptied || plain < 0 || fcntl(fd, F_SETFL, plain & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    // From here the stream owns the descriptor and fclose closes it; until then every failure has
    // to close it.
    std::FILE* file = fdopen(fd, cMode);
    if (file == nullptr) {
        close(fd);
        return nullptr;
    }
    result = PlainResult::Opened;
    return file;
}

std::optional<std::vector<std::string>> PlainFolder::List() const {
    if (!IsOpen()) return std::nullopt;
    // A fresh descriptor, since closedir closes the one it is given; a dup of handle_ would share
    // its read position, and a second listing would start at the end.
    const int fd = openat(Fd(handle_), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        const std::string_view name(e->d_name);
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(dir);
    return names;
}

bool PlainFolder::RemoveEntry(std::string_view name) const {
    return IsOpen() && unlinkat(Fd(handle_), std::string(name).c_str(), 0) == 0;
}

bool PlainFolder::RemoveFolder(std::string_view name) const {
    return IsOpen() && unlinkat(Fd(handle_), std::string(name).c_str(), AT_REMOVEDIR) == 0;
}

bool PlainFolder::Rename(std::string_view from, std::string_view to) const {
    return IsOpen() &&
           renameat(Fd(handle_), std::string(from).c_str(), Fd(handle_), std::string(to).c_str()) == 0;
}

bool PlainFolder::LinkFrom(std::string_view existing, std::string_view name) const {
    const std::string source = NativePath(existing);
    struct stat st;
    if (!IsOpen() || lstat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;  // a link: copied
    return linkat(AT_FDCWD, source.c_str(), Fd(handle_), std::string(name).c_str(), 0) == 0;
}

bool PlainFolder::MoveOut(std::string_view name, std::string_view target) const {
    // Look gives Missing for a closed folder, so this also guards the use of handle_ below.
    if (Look(name) != PlainKind::File) return false;
    const std::string native = NativePath(target);
    // A read-only file is not replaced, as on Windows.
    struct stat st;
    // rename asks for write permission on the folder, not on the file, so it would replace a 0444
    // target. A target that does not exist fails stat and passes.
    if (stat(native.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0) return false;
    return renameat(Fd(handle_), std::string(name).c_str(), AT_FDCWD, native.c_str()) == 0;
}

bool IsNonRegular(std::string_view path) {
    struct stat st;
    return stat(NativePath(path).c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace zv::platform
