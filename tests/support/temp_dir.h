#pragma once
// A fresh temporary folder that a test works in: made the current directory for the test's
// life, removed afterwards.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zv::test {

class TempDir {
public:
    // Creates the folder; with enter, makes it the current directory until destruction.
    explicit TempDir(bool enter = true);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes a file (parents created) below the folder; the path uses "/" or "\".
    void WriteFile(std::string_view relative, std::string_view bytes) const;
    void WriteFile(std::string_view relative, const std::vector<std::uint8_t>& bytes) const;
    // Reads a file below the folder whole.
    std::string ReadFile(std::string_view relative) const;
    // Creates a folder (with parents) below the folder.
    void MakeDir(std::string_view relative) const;
    // Creates the four mandatory subfolders.
    void MakeModFolders() const;
    // Every file below the folder with its bytes, for before/after comparisons.
    std::vector<std::pair<std::string, std::string>> Snapshot() const;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
    bool entered_;
};

// Whether the file system of the temporary folder ignores case (as on Windows): there no two
// names differ in case only, and a name in any case finds its file without resolving.
bool FileSystemIgnoresCase();

// The text with each "\n" turned into CR LF, as the text files are written.
std::string Crlf(std::string_view text);

// Reads any file whole.
std::string ReadBytes(const std::filesystem::path& path);

}  // namespace zv::test
