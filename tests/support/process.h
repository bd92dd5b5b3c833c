#pragma once
// What the tests need of the operating system beyond the file services: limits on the test
// process and starting another program. One source file per platform, chosen in CMake.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zv::test {

// Lets no file that this process writes grow beyond the given bytes while it lives, so that a
// write fails part-way (it stands in for a full disk); the limit is lifted again on
// destruction. Where the system has no such limit nothing is limited: test Supported() first.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    static bool Supported();

private:
    std::uint64_t saved_ = 0;
    void (*previousHandler_)(int) = nullptr;
};

// Why a test that needs FileSizeLimit is skipped where it is not supported.
inline constexpr const char* NO_FILE_SIZE_LIMIT = "this system cannot limit the size of a process's files";

// Lets this process use only room bytes of address space beyond what it uses now, so that a
// large allocation fails. Where the system has no such limit (Windows) nothing is limited: test
// MemoryCanBeLimited() first.
void LimitMemory(std::size_t room);
bool MemoryCanBeLimited();

// Makes a folder unwritable for this process for the object's life: by its rights, or, for
// root, whom rights do not stop, by the file system's immutable mark. Where neither works (on
// Windows, whose folders' read-only mark does not stop writes) nothing changes.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const std::filesystem::path& folder);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    // The system's reason for a refused change, or empty when the folder could not be made so.
    const std::string& reason() const { return reason_; }

private:
    std::filesystem::path folder_;
    std::string reason_;
};

// Sets a variable of this process's environment, which the programs that it starts inherit.
void SetEnvironment(const std::string& name, const std::string& value);

// Makes a named pipe (a FIFO) in a folder; false where the system has none (Windows).
bool MakePipe(const std::filesystem::path& path);

// How many files this process has open, where the system tells (not on Windows).
std::optional<std::size_t> OpenFileCount();

// Text that a program wrote to a standard stream, as read back from the file it went to, with
// "\n" line ends: the C runtime of Windows writes each "\n" of a text stream as CR LF.
std::string WrittenText(std::string bytes);

// Runs a program with arguments, standard input read from one file and its two output
// streams written to two others; its exit code, -1 when it did not end normally (killed), or
// nothing when it could not be started.
std::optional<int> RunProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& input,
               const std::string& output, const std::string& errors);

}  // namespace zv::test
