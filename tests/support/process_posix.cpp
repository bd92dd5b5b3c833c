/*
 * Limits the test process, blocks writes to a folder, counts open files and runs child programs,
 * through POSIX calls and some that only Linux has, such as /proc and the immutable mark. The two
 * scoped classes change state in their constructors and rely on their destructors to make writing
 * possible again, so their objects must outlive the code under test. LimitMemory has no such
 * counterpart. Variables set through SetEnvironment reach a child because RunProgram passes on the
 * current environment.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/process.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace zv::test {

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is saved and changed. The hard limit goes back as it was read, so the
    // destructor may raise the soft one again without special rights.
    saved_ = limit.rlim_cur;
    // A write past the limit fails instead of ending the process.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(saved_);
    setrlimit(RLIMIT_FSIZE, &limit);
    // The handler comes back after the limit is lifted, so a write in between cannot raise a
    // signal that ends the process.
    std::signal(SIGXFSZ, previousHandler_);
}

bool FileSizeLimit::Supported() { return true; }

void SetEnvironment(const std::string& name, const std::string& value) { setenv(name.c_str(), value.c_str(), 1); }

bool MemoryCanBeLimited() { return true; }

void LimitMemory(std::size_t room) {
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    // The first number in statm is the whole address space in pages: 50000 pages of 4096 bytes
    // make 204800000 bytes, to which room is added.
    statm >> pages;
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + room;
    // Lowers the hard limit too, so a process without special rights cannot raise it again; call
    // this in a process that is about to end, such as a death test's child.
    const rlimit bounds{limit, limit};
    setrlimit(RLIMIT_AS, &bounds);
}

namespace {

// Sets or clears the immutable mark of a folder; false when the file system cannot.
bool MarkImmutable(const std::filesystem::path& folder, bool on) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = false;
    // The flags are read first so that the folder's other marks survive the change.
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
}

}  // namespace

UnwritableFolder::UnwritableFolder(const std::filesystem::path& folder) : folder_(folder) {
    if (geteuid() != 0) {
        // Reading and entering still work, but entries can be neither made nor removed.
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        reason_ = std::strerror(EACCES);
    } else if (MarkImmutable(folder_, true)) {
        // A refused mark leaves reason_ empty, which tells the test that the folder is still
        // writable. Root meets EPERM here, where rights give EACCES.
        reason_ = std::strerror(EPERM);
    }
}

UnwritableFolder::~UnwritableFolder() {
    if (geteuid() != 0)
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
    else
        MarkImmutable(folder_, false);
}

bool MakePipe(const std::filesystem::path& path) { return mkfifo(path.c_str(), 0644) == 0; }

std::optional<std::size_t> OpenFileCount() {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) count += entry.exists() ? 1 : 0;
    return count;
}

std::string WrittenText(std::string bytes) { return bytes; }

std::optional<int> RunProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& input,
               const std::string& output, const std::string& errors) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These opens take place in the child, so this process keeps its own three standard streams.
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into args, which must therefore stay unchanged until the spawn; the null pointer
    // ends the list.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The program is taken as a path, without a search of PATH. Failure comes back as the result,
    // not through errno.
    const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return std::nullopt;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return std::nullopt;
    // A child that calls exit(3) gives 3; one killed by a signal has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zv::test
