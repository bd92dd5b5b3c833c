// File services on Windows: the file system already ignores case; paths only need their
// separators turned into backslashes.

#include "platform/windows_api.h"

#include <io.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "platform/allocator.h"
#include "platform/fs.h"
#include "platform/fs_native.h"
#include "platform/interrupt.h"
#include "platform/names.h"

namespace zv::platform {
namespace {

// A search handle must be given back with FindClose; the CloseHandle used for the file handles
// below does not fit it.
struct FindCloser {
    void operator()(HANDLE h) const { FindClose(h); }
};

// Gives INVALID_FILE_ATTRIBUTES when the lookup fails. That value has all its bits set, so it must
// be ruled out before a bit is tested: a missing path would otherwise pass as a folder.
DWORD Attributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }

}  // namespace

std::string NativePath(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '/', '\\');
    return out.empty() ? std::string(".") : out;
}

std::string CurrentDirectory() {
    // Asked with size 0, the call returns the room needed including the NUL; the second call
    // returns the length without it. For "C:\zv" size is 6 and got is 5, and the resize drops the
    // spare byte.
    DWORD size = GetCurrentDirectoryA(0, nullptr);
    std::string buffer(size, '\0');
    DWORD got = GetCurrentDirectoryA(size, buffer.data());
    buffer.resize(got);
    return buffer;
}

bool ChangeDirectory(const std::string& nativePath) {
    return SetCurrentDirectoryA(nativePath.c_str()) != 0;
}

bool Exists(std::string_view path) { return Attributes(NativePath(path)) != INVALID_FILE_ATTRIBUTES; }

std::optional<std::string> ExistingNativePath(std::string_view path) {
    std::string native = NativePath(path);
    if (Attributes(native) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return native;
}

bool IsDirectory(std::string_view path) {
    const DWORD a = Attributes(NativePath(path));
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::uint64_t> FileSize(std::string_view path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(NativePath(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::nullopt;
    // The widening has to come before the shift, since a DWORD has just 32 bits. High 1 and low 5
    // give 4294967301.
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool ExistsAsSpelled(std::string_view path) {
    // The system finds any spelling: the folder's listing tells the one on disk.
    std::size_t cut = path.size();
    while (cut > 0 && path[cut - 1] != '\\' && path[cut - 1] != '/') --cut;
    // For "maps/Town.dat" cut stops at 5, which gives the name "Town.dat" and the folder "maps".
    // Only this last component is compared by its bytes; the spelling of the folders above it is
    // not checked.
    const std::string_view name = path.substr(cut);
    const auto entries = ListDirectory(cut > 1 ? path.substr(0, cut - 1) : std::string_view("."));
    if (!entries) return false;
    for (const DirEntry& entry : *entries)
        if (entry.name == name) return true;
    return false;
}

std::optional<std::vector<DirEntry>> native::ListFolder(const std::string& dir) {
    WIN32_FIND_DATAA data;
    const std::string pattern = (dir.empty() ? std::string(".") : dir) + "\\*";
    HANDLE h = FindFirstFileA(pattern.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    NoteListing(dir.empty() ? std::string(".") : dir);
    // Made after the check above, because the deleter runs for a non-null pointer and
    // INVALID_HANDLE_VALUE is not null. From here the search is closed even if push_back throws.
    std::unique_ptr<void, FindCloser> guard(h);
    std::vector<DirEntry> entries;
    // FindFirstFileA has already filled data with the first entry, hence the test at the end. The
    // continue below jumps to that test, so a skipped "." still moves on.
    do {
        std::string name(data.cFileName);
        if (name == "." || name == "..") continue;
        const bool isDir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A folder that is a reparse point (a junction, a link) leads elsewhere; a file that is
        // one is a link to a file and read as that file.
        EntryType type = EntryType::File;
        if (isDir)
            type = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? EntryType::LinkToDirectory
                                                                               : EntryType::Directory;
        entries.push_back({name, isDir, type});
    } while (FindNextFileA(h, &data));
    // The byte comparison settles names that differ in case alone, so the order does not depend on
    // how the system lists them: "b", "B", "a" become "a", "B", "b".
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
        const int c = CompareNoCase(a.name, b.name);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return entries;
}

bool RenameNoReplace(std::string_view from, std::string_view to) {
    // With no flags the move fails when the new name is taken, and also when it lies on another
    // volume, since copying is not allowed.
    return MoveFileExA(NativePath(from).c_str(), NativePath(to).c_str(), 0) != 0;
}

bool RenameToNewName(std::string_view from, std::string_view to) { return RenameNoReplace(from, to); }

bool CanReplace(std::string_view path) {
    const DWORD a = Attributes(NativePath(path));
    return a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_READONLY) == 0;
}

bool RemoveFile(std::string_view path) { return DeleteFileA(NativePath(path).c_str()) != 0; }

bool MakeDirectory(std::string_view path) {
    return CreateDirectoryA(NativePath(path).c_str(), nullptr) != 0;
}

bool MakeNewDirectory(std::string_view path) { return MakeDirectory(path); }

bool RemoveEmptyDirectory(std::string_view path) { return RemoveDirectoryA(NativePath(path).c_str()) != 0; }

bool MakeHardLink(std::string_view existing, const std::string& nativeLink) {
    return CreateHardLinkA(nativeLink.c_str(), NativePath(existing).c_str(), nullptr) != 0;
}

// Compares volume serial number and file index, which sees through links and different spellings.
// If either path cannot be opened the answer is false, so false does not prove that the files
// differ.
bool SameFile(std::string_view a, std::string_view b) {
    auto id = [](std::string_view p, BY_HANDLE_FILE_INFORMATION& info) {
        // Access 0 is enough to query the identity and does not ask to read the content.
        // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder, and path_within.cpp compares
        // folders.
        HANDLE h = CreateFileA(NativePath(p).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const bool ok = GetFileInformationByHandle(h, &info) != 0;
        CloseHandle(h);
        return ok;
    };
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    return id(a, ia) && id(b, ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

// Flushing a whole volume needs administrator rights here: each file is flushed on its own.
bool FileSystemSyncsAtOnce() { return false; }

bool SyncFileSystem(std::string_view) { return false; }

PositionalFile::PositionalFile(std::string_view path) {
    HANDLE h = CreateFileA(NativePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) handle_ = reinterpret_cast<std::intptr_t>(h);
}

PositionalFile::~PositionalFile() {
    if (IsOpen()) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

// Reads until size bytes are in or the file ends, so a smaller count means the end was reached. An
// error gives nothing, even after some bytes have arrived. The position travels with each request,
// so no seek is needed.
std::optional<std::size_t> PositionalFile::ReadAt(std::uint64_t position, void* data, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
        // OVERLAPPED takes the position in two halves: 0x100000005 becomes Offset 5 and OffsetHigh
        // 1.
        const std::uint64_t at = position + done;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        // ReadFile takes a 32-bit count, so a request is capped at 1 GiB: 2.5 GiB are asked for as
        // 1, 1 and 0.5 GiB when each read is filled.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, std::size_t{1} << 30));
        DWORD got = 0;
        // With a position given, a read that starts at the end of the file can fail with
        // ERROR_HANDLE_EOF instead of returning zero bytes. That is a normal end, and the bytes
        // read before it still count.
        if (ReadFile(reinterpret_cast<HANDLE>(handle_), static_cast<char*>(data) + done, want, &got, &where) == 0)
            return GetLastError() == ERROR_HANDLE_EOF ? std::optional<std::size_t>(done) : std::nullopt;
        if (got == 0) break;  // the file ends here
        done += got;
    }
    return done;
}

bool SeekFile(std::FILE* file, std::uint64_t position) {
    return _fseeki64(file, static_cast<__int64>(position), SEEK_SET) == 0;
}

namespace {

// The system's text for an error code, without its line end.
std::string SystemMessage(DWORD code) {
    char buffer[512];
    DWORD got = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                               sizeof buffer, nullptr);
    while (got > 0 && (buffer[got - 1] == '\r' || buffer[got - 1] == '\n' || buffer[got - 1] == '.')) --got;
    return std::string(buffer, got);
}

// A name for a probe file beside a native path that names nothing yet.
std::string ProbeNameBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    for (;;) {
        std::string name = native::TempNameFor(path, native::ProcessId(), counter.fetch_add(1));
        if (Attributes(name) == INVALID_FILE_ATTRIBUTES) return name;
    }
}

}  // namespace

// An empty optional means that a file could be created in the folder. A string means it could not,
// even an empty one, which appears when the system has no text for the error.
std::optional<std::string> FolderWriteProblem(std::string_view folder) {
    // Windows ignores a folder's read-only mark: only creating a file there tells.
    const std::string probe = ProbeNameBeside(NativePath(folder) + "\\probe");
    // CREATE_NEW refuses a name taken since ProbeNameBeside looked, so an existing file is not
    // opened by mistake. FILE_FLAG_DELETE_ON_CLOSE makes the CloseHandle below remove the probe.
    HANDLE h = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return SystemMessage(GetLastError());
    CloseHandle(h);
    return std::nullopt;
}

bool SyncFile(std::FILE* file) {
    // This covers just what the C runtime has handed to the system. Bytes still in the stream's
    // own buffer are not included, so fflush has to come first.
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != 0;
}

bool StdinIsTerminal() { return _isatty(_fileno(stdin)) != 0; }

namespace {

void (*interruptHandler)() = nullptr;

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            if (interruptHandler != nullptr) interruptHandler();
            // TRUE keeps the default handler, which would end the process, from running. After a
            // close, logoff or shutdown event the system ends the process once this returns, so
            // interruptHandler must have done its work by then.
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

// The process heap grows as it needs to already.
void TuneAllocator() {}

void HandleInterrupts(void (*onInterrupt)()) {
    // Stored before the registration, so that an event arriving right after it finds the function
    // and not a null pointer.
    interruptHandler = onInterrupt;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool StderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

bool ProcessIsRunning(std::uint64_t processId) {
    // Process ids have 32 bits here: without the range check 4294967300 would be cut to 4 and ask
    // about another process.
    if (processId == 0 || processId > MAXDWORD) return false;
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(processId));
    // Other failures, such as access denied, do not show that the process is gone, so they count
    // as running.
    if (h == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
    // A process handle becomes signalled when the process ends, and a wait of 0 returns at once. A
    // timeout therefore means it still runs; an ended process that can still be opened, because
    // another handle keeps it, is reported as not running.
    const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
}

namespace native {

bool SyncFileSystemsOf(const std::vector<std::string>&) { return false; }

// Windows does not remove a file that is still open.
const bool REMOVE_NEEDS_CLOSE = true;

bool RenameReplace(const std::string& from, const std::string& to) {
    // Windows itself refuses to replace a read-only file, but not every implementation of its
    // calls does: the check is made here.
    const DWORD target = Attributes(to);
    if (target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_READONLY) != 0) return false;
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool Remove(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

// The path comes back unchanged when it is no link, is missing or cannot be resolved. A resolved
// path carries the system's "\\?\" prefix, so it does not compare equal as text to the ordinary
// spelling.
std::string FollowLinks(const std::string& path) {
    const DWORD a = Attributes(path);
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened this way, so a link to a folder
    // also comes back unchanged.
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return path;
    char buffer[MAX_PATH * 4];
    const DWORD got = GetFinalPathNameByHandleA(h, buffer, sizeof buffer, FILE_NAME_NORMALIZED);
    CloseHandle(h);
    // When the buffer is too small the call returns the size it needs, so got is then no length of
    // valid text.
    if (got == 0 || got >= sizeof buffer) return path;
    return std::string(buffer, got);
}

// A new file on Windows inherits its folder's access rights, as the replaced file did: no mode.
ReplacedTarget LookAtTarget(const std::string& path) {
    const DWORD a = Attributes(path);
    ReplacedTarget target;
    target.isFolder = a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                      (a & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    return target;
}

bool IsRegularOrMissing(const std::string& path) {
    const DWORD a = Attributes(path);
    return a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

CreateResult CreateNewFile(const std::string& path, std::FILE*& file) {
    if (Attributes(path) != INVALID_FILE_ATTRIBUTES) return CreateResult::NameTaken;
    file = std::fopen(path.c_str(), "wb");
    return file != nullptr ? CreateResult::Created : CreateResult::Failed;
}

bool RenameToMissing(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

// NAME_MAX and PATH_MAX less its NUL on POSIX; MAX_PATH less its NUL on Windows.
const NameLimits NAME_LIMITS = {255, 259, 0};

const char SEPARATOR = '\\';

bool MakeFolder(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != 0; }

FolderLock::State LockFile(const std::string& path, std::intptr_t& handle, bool create) {
    // Not through a link or junction: a lock file that leads elsewhere would lock something else.
    const DWORD a = Attributes(path);
    if (a != INVALID_FILE_ATTRIBUTES && (a & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        return FolderLock::State::NotPlain;
    // Sharing lets a second process open the file and learn from the lock that it is busy.
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, so one put in place after the check above
    // is caught by the check on the handle.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, create ? OPEN_ALWAYS : OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return FolderLock::State::Unavailable;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        CloseHandle(h);
        return FolderLock::State::NotPlain;
    }
    // The range starts at offset 0 and has the largest length, so it takes in the whole file. A
    // lock may reach past the end, so an empty file works too.
    OVERLAPPED at{};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &at)) {
        const bool busy = GetLastError() == ERROR_LOCK_VIOLATION;
        CloseHandle(h);
        return busy ? FolderLock::State::Busy : FolderLock::State::Unavailable;
    }
    // Set for Held alone. The lock lasts as long as this handle stays open, so the caller has to
    // pass it to UnlockFile.
    handle = reinterpret_cast<std::intptr_t>(h);
    return FolderLock::State::Held;
}

void UnlockFile(std::intptr_t handle) {
    HANDLE h = reinterpret_cast<HANDLE>(handle);
    OVERLAPPED at{};
    // The range has to match the one LockFile locked, or the unlock fails.
    UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &at);
    CloseHandle(h);
}

unsigned long ProcessId() { return static_cast<unsigned long>(GetCurrentProcessId()); }

void SetPermissions(std::FILE*, unsigned) {}

std::FILE* Open(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

// A device is opened as the C runtime opens it; folders hold no pipes here.
std::FILE* OpenDirect(const std::string& path) { return std::fopen(path.c_str(), "wb"); }

void StartWriteback(std::FILE*) {}  // the flush at the end writes everything

}  // namespace native
}  // namespace zv::platform
