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
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv::platform {

// One entry of a directory listing.
struct DirEntry {
    std::string name;
    bool isDirectory = false;
};

// The native path that a system path names (case-resolved on case-sensitive file systems).
std::string NativePath(std::string_view path);

// The process's current directory, as a native path.
std::string CurrentDirectory();

// Makes a native path the current directory; false when it cannot be entered.
bool ChangeDirectory(const std::string& nativePath);

// Whether an entry (file or directory) of that name exists.
bool Exists(std::string_view path);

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

// Removes a file; a read-only file is left as it is. False on failure.
bool RemoveFile(std::string_view path);

// Creates one directory (its parent must exist). False on failure, also when it exists.
bool MakeDirectory(std::string_view path);

// Reads a whole file. False when it cannot be opened or read.
bool ReadWholeFile(std::string_view path, std::vector<std::uint8_t>& data);

// Whether two paths name the same existing file or directory.
bool SameFile(std::string_view a, std::string_view b);

// Whether standard input is a terminal (someone can answer a question).
bool StdinIsTerminal();

// Opens a file in binary mode as the C runtime does (mode "rb", "wb", ...), path resolved.
std::FILE* OpenFile(std::string_view path, const char* mode);

// Flushes a file's data to the disk. False on failure.
bool SyncFile(std::FILE* file);

// A file written whole to a temporary file beside the target and then renamed over it, so that
// the target is either the old file or the complete new one. Every write is checked; a writer
// that is destroyed without a successful Commit removes its temporary file.
class ReplaceWriter {
public:
    explicit ReplaceWriter(std::string_view target);
    ~ReplaceWriter();
    ReplaceWriter(const ReplaceWriter&) = delete;
    ReplaceWriter& operator=(const ReplaceWriter&) = delete;

    // Whether the temporary file could be created.
    bool IsOpen() const { return file_ != nullptr; }
    // Appends bytes; false (and the writer failed) when the write does not go through whole.
    bool Write(const void* data, std::size_t size);
    bool Write(std::span<const std::uint8_t> data) { return Write(data.data(), data.size()); }
    // Flushes (unless told not to), closes and renames over the target. False on any failure.
    bool Commit(bool flushToDisk = true);
    // The native path of the target.
    const std::string& NativeTarget() const { return target_; }

private:
    void Discard();
    std::string target_;
    std::string temp_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

// Removes the temporary file of every writer that has not finished; for the fatal exit, which
// ends the process without running destructors.
void RemovePendingTemporaries();

// Replaces a whole file crash-safely with the given bytes. False on failure; the old file then
// stays as it was and no temporary file is left.
bool ReplaceFile(std::string_view path, std::span<const std::uint8_t> data, bool flushToDisk = true);

// A text file written with CR LF line ends on every platform: each "\n" written becomes CR LF.
// Opening truncates an existing file. Write failures are remembered and reported by Close.
class TextFile {
public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Opens (creates or truncates) the file. False when it cannot be opened.
    bool Open(std::string_view path);
    bool IsOpen() const { return file_ != nullptr; }
    // Writes text, turning each "\n" into CR LF.
    void Write(std::string_view text);
    // Flushes the C runtime's buffer.
    void Flush();
    // Closes the file; false when any write or the close failed.
    bool Close();

private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

}  // namespace zv::platform
