#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "support/process.h"

namespace zv::test {
namespace fs = std::filesystem;
namespace {

fs::path Below(const fs::path& root, std::string_view relative) {
    std::string r(relative);
    std::replace(r.begin(), r.end(), '\\', '/');
    return root / r;
}

// A number drawn once for a run of the tests and handed to the processes that it starts.
const std::string& RunNumber() {
    static const std::string number = [] {
        const char* inherited = std::getenv("ZV_TEST_RUN");
        if (inherited != nullptr && *inherited != '\0') return std::string(inherited);
        std::string drawn = std::to_string(std::random_device{}());
        SetEnvironment("ZV_TEST_RUN", drawn);
        return drawn;
    }();
    return number;
}

// The folder name of the next TempDir. Where a death test's child is a new run of the test
// program rather than a fork (Windows), it repeats the test up to the death statement and must
// work in the folders that the parent made: so a test's folders are named by the run, the
// test and how many folders the test made before. Outside a test the name is random.
std::string FolderName() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) return "zv-test-" + std::to_string(std::random_device{}());
    static std::string lastTest;
    static unsigned made = 0;
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    if (name != lastTest) {
        lastTest = name;
        made = 0;
    }
    return "zv-test-" + RunNumber() + "-" + std::to_string(std::hash<std::string>{}(name)) + "-" +
           std::to_string(made++);
}

}  // namespace

TempDir::TempDir(bool enter) : entered_(enter) {
    const std::string name = FolderName();
    for (std::size_t attempt = 0;; ++attempt) {
        path_ = fs::temp_directory_path() / (attempt == 0 ? name : name + "-" + std::to_string(attempt));
        if (fs::create_directory(path_)) break;
        // A death test's child takes over the folder of its parent.
        if (attempt == 0 && ::testing::internal::InDeathTestChild() && fs::is_directory(path_)) break;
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

bool FileSystemIgnoresCase() {
    static const bool ignores = [] {
        const TempDir probe(false);
        probe.WriteFile("case", "");
        return fs::exists(probe.path() / "CASE");
    }();
    return ignores;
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
