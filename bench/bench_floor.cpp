// bench_floor: what a program at the machine's limit needs for a command's work, for the
// benchmark's ratios.
//
//   bench_floor read DIR [OUT N]    reads every plugin and mesh byte under DIR once; then
//                                   writes N bytes into OUT, synced once (a report's worth)
//   bench_floor concat DIR OUT [nosync]
//                                   concatenates every file of Icons, Textures, Meshes, BookArt
//                                   and Sound into OUT, synced once (not with nosync)
//   bench_floor rename DIR WORK     reads every file named "rewrite" in WORK and writes it anew
//                                   beside itself, syncs once, renames the new files over the
//                                   old ones and makes the moves named "move"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& what) {
    std::perror(what.c_str());
    std::exit(1);
}

// Every regular file below a folder in a fixed order.
std::vector<fs::path> Files(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<char> ReadAll(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) Fail(path.string());
    struct stat info {};
    if (::fstat(fd, &info) != 0) Fail(path.string());
    std::vector<char> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got <= 0) Fail(path.string());
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return bytes;
}

void WriteAll(int fd, const std::vector<char>& bytes, const std::string& what) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put <= 0) Fail(what);
        done += static_cast<std::size_t>(put);
    }
}

int Read(const fs::path& dir, const char* out = nullptr, std::uint64_t outBytes = 0) {
    std::uint64_t sum = 0;
    for (const char* folder : {"Plugins", "Meshes"})
        for (const fs::path& file : Files(dir / folder)) {
            const std::vector<char> bytes = ReadAll(file);
            sum += bytes.size() + (bytes.empty() ? 0 : static_cast<unsigned char>(bytes[bytes.size() / 2]));
        }
    std::printf("%llu\n", static_cast<unsigned long long>(sum));
    if (out == nullptr) return 0;
    const int fd = ::open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) Fail(out);
    const std::vector<char> block(std::size_t{1} << 20, 'x');
    for (std::uint64_t left = outBytes; left > 0;) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
        const ssize_t put = ::write(fd, block.data(), piece);
        if (put <= 0) Fail(out);
        left -= static_cast<std::uint64_t>(put);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) Fail(out);
    return 0;
}

int Concat(const fs::path& dir, const fs::path& out, bool sync) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) Fail(out.string());
    for (const char* folder : {"Icons", "Textures", "Meshes", "BookArt", "Sound"})
        for (const fs::path& file : Files(dir / folder)) WriteAll(fd, ReadAll(file), out.string());
    if ((sync && ::fsync(fd) != 0) || ::close(fd) != 0) Fail(out.string());
    return 0;
}

int Rename(const fs::path& dir, const fs::path& work) {
    std::ifstream in(work);
    std::vector<fs::path> rewrites;
    std::vector<std::pair<fs::path, fs::path>> moves;
    for (std::string line; std::getline(in, line);) {
        const std::size_t tab = line.find('\t');
        const std::size_t second = line.find('\t', tab + 1);
        if (line.starts_with("rewrite\t"))
            rewrites.push_back(dir / line.substr(tab + 1));
        else if (line.starts_with("move\t") && second != std::string::npos)
            moves.emplace_back(dir / line.substr(tab + 1, second - tab - 1), dir / line.substr(second + 1));
    }
    for (const fs::path& file : rewrites) {
        const fs::path temp = file.string() + ".new";
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) Fail(temp.string());
        WriteAll(fd, ReadAll(file), temp.string());
        if (::close(fd) != 0) Fail(temp.string());
    }
    const int root = ::open(dir.c_str(), O_RDONLY);
    if (root < 0 || ::syncfs(root) != 0) Fail(dir.string());
    ::close(root);
    for (const fs::path& file : rewrites)
        if (::rename((file.string() + ".new").c_str(), file.c_str()) != 0) Fail(file.string());
    for (const auto& [from, to] : moves) {
        fs::create_directories(to.parent_path());
        if (::rename(from.c_str(), to.c_str()) != 0) Fail(from.string());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "read" && argc == 3) return Read(argv[2]);
    if (mode == "read" && argc == 5) return Read(argv[2], argv[3], std::strtoull(argv[4], nullptr, 10));
    if (mode == "concat" && argc == 4) return Concat(argv[2], argv[3], true);
    if (mode == "concat" && argc == 5 && std::string(argv[4]) == "nosync") return Concat(argv[2], argv[3], false);
    if (mode == "rename" && argc == 4) return Rename(argv[2], argv[3]);
    std::fprintf(stderr, "usage: bench_floor read DIR [OUT N] | concat DIR OUT [nosync] | rename DIR WORK\n");
    return 2;
}
