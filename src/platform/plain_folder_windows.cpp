// Plain folders and files on Windows: a folder is held open without sharing its deletion, so that
// it can be neither removed nor renamed nor swapped for a junction while it is used; every entry
// is opened with FILE_FLAG_OPEN_REPARSE_POINT and its attributes checked on the handle.

#include "platform/plain_folder.h"

#include "platform/windows_api.h"

#include <fcntl.h>
#include <io.h>

#include "platform/fs.h"

namespace zv::platform {
namespace {

// Works by path where the handle keeps that path steady: OpenFolderAt stores the handle, and the
// entry methods join their name to native_ with NativeChild and call the system on the result.
// native_ may therefore be relied on only while IsOpen holds, and names must pass IsPlainName
// before they are joined. Attributes are judged by KindOf, which tests the reparse bit before the
// directory bit because a junction carries both: 0x410 is Other, 0x10 a Folder. OpenFile and
// OpenFolderAt judge them again on the opened handle, which no later change of the name can
// affect.
PlainKind KindOf(DWORD attributes) {
    if (attributes == INVALID_FILE_ATTRIBUTES) return PlainKind::Missing;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || (attributes & FILE_ATTRIBUTE_DEVICE) != 0)
        return PlainKind::Other;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PlainKind::Folder : PlainKind::File;
}

PlainKind KindAt(const std::string& native) { return KindOf(GetFileAttributesA(native.c_str())); }

// Whether an entry name stays in its folder: no separator, no stream, not "." or "..".
bool IsPlainName(std::string_view name) {
    // Names are joined to the folder's path as text, so "..\x" would reach a file beside the
    // folder and "a:b" a stream of the file "a".
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string_view::npos;
}

PlainResult OpenFolderAt(const std::string& native, bool create, std::intptr_t& handle) {
    // An existing entry of any kind passes here and is judged by the switch below.
    if (create && CreateDirectoryA(native.c_str(), nullptr) == 0 && GetLastError() != ERROR_ALREADY_EXISTS)
        return PlainResult::Failed;
    switch (KindAt(native)) {
    case PlainKind::Missing: return PlainResult::Missing;
    case PlainKind::Folder: break;
    default: return PlainResult::NotPlain;
    }
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileA open a folder at all. FILE_SHARE_DELETE
    // is missing on purpose: with it, others could rename or remove the folder while it is held.
    HANDLE h = CreateFileA(native.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return PlainResult::Failed;
    BY_HANDLE_FILE_INFORMATION info{};
    // The entry may have been swapped between the look by path and the open, so the handle's own
    // attributes decide.
    if (!GetFileInformationByHandle(h, &info) || KindOf(info.dwFileAttributes) != PlainKind::Folder) {
        CloseHandle(h);
        return PlainResult::NotPlain;
    }
    handle = reinterpret_cast<std::intptr_t>(h);
    return PlainResult::Opened;
}

}  // namespace

PlainKind LookAtPlain(std::string_view path) { return KindAt(NativePath(path)); }

PlainResult PlainFolder::Open(std::string_view path, bool create) {
    Close();
    native_ = NativePath(path);
    return OpenFolderAt(native_, create, handle_);
}

PlainResult PlainFolder::OpenIn(const PlainFolder& parent, std::string_view name, bool create) {
    Close();
    // Tested after Close, so a folder given as its own parent fails here.
    if (!parent.IsOpen() || !IsPlainName(name)) return PlainResult::Failed;
    native_ = NativeChild(parent.native_, name);
    return OpenFolderAt(native_, create, handle_);
}

void PlainFolder::Close() {
    if (IsOpen()) CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = NO_HANDLE;
}

PlainKind PlainFolder::Look(std::string_view name) const {
    // A name that is not plain reads as Missing, which MoveOut relies on to refuse it.
    if (!IsOpen() || !IsPlainName(name)) return PlainKind::Missing;
    return KindAt(NativeChild(native_, name));
}

std::FILE* PlainFolder::OpenFile(std::string_view name, const char* mode, PlainResult& result) const {
    result = PlainResult::Failed;
    if (!IsOpen() || !IsPlainName(name)) return nullptr;
    const std::string_view m(mode);
    const std::string native = NativeChild(native_, name);
    // Access, CRT flags and stdio mode describe the same mode three times and must be changed
    // together; these defaults are those of "rb".
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    int flags = _O_BINARY | _O_RDONLY;
    const char* cMode = "rb";
    if (m.starts_with('a')) {
        // Append access without general write access makes every write go to the end of the file.
        // The disposition stays OPEN_EXISTING, so a missing file is not created.
        access = FILE_APPEND_DATA;
        flags = _O_BINARY | _O_APPEND | _O_WRONLY;
        cMode = "ab";
    } else if (m.starts_with('w')) {
        access = GENERIC_WRITE;
        // OPEN_ALWAYS keeps the old content until the checks below have passed, where
        // CREATE_ALWAYS would empty the file at once.
        disposition = m.find('x') != std::string_view::npos ? CREATE_NEW : OPEN_ALWAYS;
        flags = _O_BINARY | _O_WRONLY;
        cMode = "wb";
    }
    HANDLE h = CreateFileA(native.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Read before KindAt, whose own system call may replace the last error.
        const DWORD error = GetLastError();
        const PlainKind kind = KindAt(native);
        // A folder is refused by CreateFileA with an access error, so its kind, not the error,
        // tells that it is NotPlain.
        if (kind != PlainKind::Missing && kind != PlainKind::File) result = PlainResult::NotPlain;
        else if (error == ERROR_FILE_NOT_FOUND) result = PlainResult::Missing;
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    // A file written here must be this folder's own: a second name (a hard link) could be a file
    // anywhere else on the volume.
    if (!GetFileInformationByHandle(h, &info) || KindOf(info.dwFileAttributes) != PlainKind::File ||
        GetFileType(h) != FILE_TYPE_DISK || (!m.starts_with('r') && info.nNumberOfLinks != 1)) {
        result = PlainResult::NotPlain;
        CloseHandle(h);
        return nullptr;
    }
    // Emptied only now that it is known to be a regular file.
    if (m.starts_with('w') && !SetEndOfFile(h)) {
        // SetEndOfFile cuts at the file position, which is 0 on a handle just opened, so the whole
        // content goes.
        CloseHandle(h);
        return nullptr;
    }
    // On success the descriptor owns the handle, and later the stream owns the descriptor. Each
    // failure closes the outermost owner alone; closing the handle as well would close it twice.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, cMode);
    if (file == nullptr) {
        _close(fd);
        return nullptr;
    }
    result = PlainResult::Opened;
    return file;
}

std::optional<std::vector<std::string>> PlainFolder::List() const {
    if (!IsOpen()) return std::nullopt;
    WIN32_FIND_DATAA data;
    const std::string pattern = native_ + "\\*";
    HANDLE h = FindFirstFileA(pattern.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    std::vector<std::string> names;
    do {
        // FindFirstFileA has already delivered the first entry, hence the test at the end of the
        // loop.
        const std::string_view name(data.cFileName);
        if (name != "." && name != "..") names.emplace_back(name);
    } while (FindNextFileA(h, &data));
    FindClose(h);
    return names;
}

bool PlainFolder::RemoveEntry(std::string_view name) const {
    if (!IsOpen() || !IsPlainName(name)) return false;
    const std::string native = NativeChild(native_, name);
    // A folder link or junction is removed as a folder entry: never what it leads to.
    if ((GetFileAttributesA(native.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0 && KindAt(native) == PlainKind::Other)
        return RemoveDirectoryA(native.c_str()) != 0;
    // A missing entry gets here too: INVALID_FILE_ATTRIBUTES has every bit set and passes the
    // directory test, but KindAt calls it Missing, not Other, and the deletion fails. A real
    // folder also fails here.
    return DeleteFileA(native.c_str()) != 0;
}

bool PlainFolder::RemoveFolder(std::string_view name) const {
    // RemoveDirectoryA would remove a junction as well, so Look must rule it out first.
    if (!IsOpen() || !IsPlainName(name) || Look(name) != PlainKind::Folder) return false;
    return RemoveDirectoryA(NativeChild(native_, name).c_str()) != 0;
}

bool PlainFolder::Rename(std::string_view from, std::string_view to) const {
    if (!IsOpen() || !IsPlainName(from) || !IsPlainName(to)) return false;
    return MoveFileExA(NativeChild(native_, from).c_str(), NativeChild(native_, to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool PlainFolder::LinkFrom(std::string_view existing, std::string_view name) const {
    if (!IsOpen() || !IsPlainName(name)) return false;
    const std::string source = NativePath(existing);
    if (KindAt(source) != PlainKind::File) return false;  // a link is not linked through
    return CreateHardLinkA(NativeChild(native_, name).c_str(), source.c_str(), nullptr) != 0;
}

bool PlainFolder::MoveOut(std::string_view name, std::string_view target) const {
    if (Look(name) != PlainKind::File) return false;
    const std::string native = NativePath(target);
    const DWORD a = GetFileAttributesA(native.c_str());
    // The test for INVALID_FILE_ATTRIBUTES is needed because its bits include the read-only one:
    // without it a target that does not exist yet would be refused.
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) != 0) return false;
    // MOVEFILE_COPY_ALLOWED is not given, so a target on another volume fails instead of being
    // copied in several steps.
    return MoveFileExA(NativeChild(native_, name).c_str(), native.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool IsNonRegular(std::string_view path) {
    const DWORD a = GetFileAttributesA(NativePath(path).c_str());
    // A missing path gives false, as the invalid value would otherwise look like a folder and a
    // device at once.
    return a != INVALID_FILE_ATTRIBUTES && ((a & FILE_ATTRIBUTE_DIRECTORY) != 0 || (a & FILE_ATTRIBUTE_DEVICE) != 0);
}

}  // namespace zv::platform
