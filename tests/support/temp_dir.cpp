#include "support/temp_dir.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace zv::test {
namespace fs = std::filesystem;
namespace {

fs::path Below(const fs::path& root, std::string_view relative) {
    std::string r(relative);
    std::replace(r.begin(), r.end(), '\\', '/');
    return root / r;
}

}  // namespace

TempDir::TempDir(bool enter) : entered_(enter) {
    std::random_device rd;
    for (;;) {
        path_ = fs::temp_directory_path() / ("zv-test-" + std::to_string(rd()));
        if (fs::create_directory(path_)) break;
    }
    path_ = fs::canonical(path_);
    if (entered_) {
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    if (entered_) fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
}

void TempDir::WriteFile(std::string_view relative, std::string_view bytes) const {
    const fs::path p = Below(path_, relative);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write test file " + p.string());
}

void TempDir::WriteFile(std::string_view relative, const std::vector<std::uint8_t>& bytes) const {
    WriteFile(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string TempDir::ReadFile(std::string_view relative) const { return ReadBytes(Below(path_, relative)); }

void TempDir::MakeDir(std::string_view relative) const { fs::create_directories(Below(path_, relative)); }

void TempDir::MakeModFolders() const {
    for (const char* folder : {"Textures", "Meshes", "Icons", "Plugins"}) MakeDir(folder);
}

std::vector<std::pair<std::string, std::string>> TempDir::Snapshot() const {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(path_)) {
        const std::string rel = fs::relative(entry.path(), path_).generic_string();
        files.emplace_back(rel, entry.is_regular_file() ? ReadBytes(entry.path()) : std::string("<dir>"));
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read test file " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace zv::test
