#include "support/process.h"

#include <cstdlib>
#include <memory>
#include <type_traits>

#include "platform/windows_api.h"

namespace zv::test {
namespace {

struct HandleCloser {
    void operator()(HANDLE h) const {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

Handle OpenInherited(const std::string& path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return Handle(CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &inherit, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// One argument quoted so that the C runtime's command line parser gives it back unchanged.
std::string Quoted(const std::string& argument) {
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows: then each is doubled and the quote escaped.
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, '\\');
    return out + "\"";
}

}  // namespace

// Windows has no limit on the size of a process's files.
FileSizeLimit::FileSizeLimit(std::uint64_t) {}
FileSizeLimit::~FileSizeLimit() = default;
bool FileSizeLimit::Supported() { return false; }

// Through the C runtime, whose copy of the environment getenv reads.
void SetEnvironment(const std::string& name, const std::string& value) { _putenv_s(name.c_str(), value.c_str()); }

bool MemoryCanBeLimited() { return false; }
void LimitMemory(std::size_t) {}

UnwritableFolder::UnwritableFolder(const std::filesystem::path& folder) : folder_(folder) {}
UnwritableFolder::~UnwritableFolder() = default;

// Windows has named pipes, but not as entries of a folder.
bool MakePipe(const std::filesystem::path&) { return false; }

// The process's handle count includes far more than files.
std::optional<std::size_t> OpenFileCount() { return std::nullopt; }

std::string WrittenText(std::string bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != '\r' || i + 1 == bytes.size() || bytes[i + 1] != '\n') text += bytes[i];
    return text;
}

std::optional<int> RunProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& input,
               const std::string& output, const std::string& errors) {
    std::string commandLine = Quoted(program);
    for (const std::string& a : arguments) {
        commandLine += ' ';
        commandLine += Quoted(a);
    }
    const Handle in = OpenInherited(input, false);
    const Handle out = OpenInherited(output, true);
    const Handle err = OpenInherited(errors, true);
    if (in.get() == INVALID_HANDLE_VALUE || out.get() == INVALID_HANDLE_VALUE || err.get() == INVALID_HANDLE_VALUE)
        return std::nullopt;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.get();
    startup.hStdOutput = out.get();
    startup.hStdError = err.get();
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
        return std::nullopt;
    const Handle processHandle(process.hProcess);
    const Handle threadHandle(process.hThread);
    DWORD code = 0;
    if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.hProcess, &code))
        return std::nullopt;
    return static_cast<int>(code);
}

}  // namespace zv::test
