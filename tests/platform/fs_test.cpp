#include "platform/fs.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "support/temp_dir.h"

namespace zv::platform {
namespace {

using test::TempDir;

TEST(NativePath, ResolvesEachComponentWithoutRegardToCase) {
    TempDir dir;
    dir.WriteFile("textures/Sub/a.DDS", "x");
    EXPECT_TRUE(Exists("Textures\\sub\\A.dds"));
    EXPECT_EQ(NativePath("Textures\\sub\\A.dds"), "textures/Sub/a.DDS");
    EXPECT_EQ(NativePath("Textures/sub/new.dds"), "textures/Sub/new.dds");  // missing file as spelled
    EXPECT_EQ(NativePath("Textures\\New\\x\\b.dds"), "textures/New/x/b.dds");
    EXPECT_EQ(*FileSize("TEXTURES\\SUB\\A.DDS"), 1u);
}

TEST(NativePath, PrefersTheExactSpellingThenTheSmallestByByteOrder) {
    TempDir dir;
    dir.MakeDir("new");
    dir.MakeDir("nEw");
    EXPECT_EQ(NativePath("New"), "nEw");
    dir.MakeDir("New");
    EXPECT_EQ(NativePath("New"), "New");
}

TEST(RenameNoReplace, MovesIntoAnExistingFolderSpelledOtherwise) {
    TempDir dir;
    dir.WriteFile("Textures/a.dds", "a");
    dir.MakeDir("Textures/new");
    ASSERT_TRUE(RenameNoReplace("Textures\\a.dds", "Textures\\New\\b.dds"));
    EXPECT_EQ(dir.ReadFile("Textures/new/b.dds"), "a");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Textures/New"));
}

TEST(RenameNoReplace, NeverReplacesAnExistingFile) {
    TempDir dir;
    dir.WriteFile("a.dds", "a");
    dir.WriteFile("B.DDS", "b");
    EXPECT_FALSE(RenameNoReplace("a.dds", "b.dds"));  // exists in another case
    EXPECT_EQ(dir.ReadFile("a.dds"), "a");
    EXPECT_EQ(dir.ReadFile("B.DDS"), "b");
    EXPECT_FALSE(RenameNoReplace("missing.dds", "c.dds"));
}

TEST(ListDirectory, SortsWithoutRegardToCaseThenByBytes) {
    TempDir dir;
    for (const char* name : {"b.dds", "A_b.dds", "ab.dds", "B.dds", "sub/x"}) dir.WriteFile(name, "");
    const auto entries = ListDirectory(".");
    ASSERT_TRUE(entries.has_value());
    std::vector<std::string> names;
    for (const DirEntry& e : *entries) names.push_back(e.name + (e.isDirectory ? "/" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"A_b.dds", "ab.dds", "B.dds", "b.dds", "sub/"}));
    EXPECT_FALSE(ListDirectory("missing").has_value());
}

TEST(FileServices, CreateRemoveAndCompare) {
    TempDir dir;
    EXPECT_TRUE(MakeDirectory("Meshes"));
    EXPECT_FALSE(MakeDirectory("meshes"));  // exists already
    EXPECT_TRUE(IsDirectory("MESHES"));
    dir.WriteFile("Meshes/a.nif", "abc");
    EXPECT_TRUE(SameFile("meshes\\A.NIF", "Meshes/a.nif"));
    EXPECT_FALSE(FileSize("Meshes").has_value());
    EXPECT_TRUE(RemoveFile("MESHES\\A.nif"));
    EXPECT_FALSE(Exists("Meshes\\a.nif"));
    EXPECT_FALSE(RemoveFile("Meshes\\a.nif"));
}

TEST(RemoveFile, LeavesAReadOnlyFileAsItWas) {
    TempDir dir;
    dir.WriteFile("Textures/locked.dds", "x");
    std::filesystem::permissions(dir.path() / "Textures/locked.dds", std::filesystem::perms::owner_read);
    EXPECT_FALSE(RemoveFile("Textures\\locked.dds"));
    EXPECT_EQ(dir.ReadFile("Textures/locked.dds"), "x");
}

TEST(TextFile, WritesCrLfLineEnds) {
    TempDir dir;
    TextFile file;
    ASSERT_TRUE(file.Open("log.txt"));
    file.Write("one\ntwo");
    file.Write("\n\n");
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(dir.ReadFile("log.txt"), "one\r\ntwo\r\n\r\n");
    ASSERT_TRUE(file.Open("log.txt"));  // truncates
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(dir.ReadFile("log.txt"), "");
}

TEST(ReplaceFile, ReplacesWholeAndLeavesNoTemporary) {
    TempDir dir;
    dir.WriteFile("Plugins/a.esp", "old");
    const std::vector<std::uint8_t> data{'n', 'e', 'w', '!'};
    ASSERT_TRUE(ReplaceFile("plugins\\A.ESP", data));
    EXPECT_EQ(dir.ReadFile("Plugins/a.esp"), "new!");
    EXPECT_EQ(dir.Snapshot().size(), 2u);  // the folder and the file
}

TEST(ReplaceFile, LeavesAReadOnlyFileAsItWas) {
    TempDir dir;
    dir.WriteFile("Master.esm", "old");
    namespace fs = std::filesystem;
    fs::permissions(dir.path() / "Master.esm", fs::perms::owner_read | fs::perms::group_read);
    EXPECT_FALSE(ReplaceFile("Master.esm", std::vector<std::uint8_t>{'n'}));
    EXPECT_EQ(dir.ReadFile("Master.esm"), "old");
    EXPECT_EQ(dir.Snapshot().size(), 1u);
}

TEST(ReplaceFile, KeepsTheAccessRightsOfTheReplacedFile) {
    TempDir dir;
    dir.WriteFile("a.esp", "old");
    namespace fs = std::filesystem;
    fs::permissions(dir.path() / "a.esp", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(ReplaceFile("a.esp", std::vector<std::uint8_t>{'n'}));
    EXPECT_EQ(fs::status(dir.path() / "a.esp").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Limits the size of files this process may write, so that a write fails part-way.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST(ReplaceFile, FailedWriteLeavesTheOriginalIntact) {
    TempDir dir;
    dir.WriteFile("Meshes/a.nif", "original bytes");
    const auto before = dir.Snapshot();
    std::vector<std::uint8_t> big(200000, 'x');
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(ReplaceFile("Meshes\\a.nif", big));
    }
    EXPECT_EQ(dir.Snapshot(), before);
}

TEST(ReplaceWriter, DestroyedWithoutCommitRemovesItsTemporary) {
    TempDir dir;
    dir.WriteFile("a.bsa", "old");
    {
        ReplaceWriter writer("a.bsa");
        ASSERT_TRUE(writer.IsOpen());
        EXPECT_TRUE(writer.Write("new", 3));
    }
    EXPECT_EQ(dir.ReadFile("a.bsa"), "old");
    EXPECT_EQ(dir.Snapshot().size(), 1u);
    ReplaceWriter intoMissingFolder("missing\\a.bsa");
    EXPECT_FALSE(intoMissingFolder.IsOpen());
    EXPECT_FALSE(intoMissingFolder.Commit());
}

// The number of files this process has open.
std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) count += entry.exists() ? 1 : 0;
    return count;
}

using ReplaceWriterDeathTest = ::testing::Test;

TEST(ReplaceWriterDeathTest, TheFatalExitClosesAnUnfinishedTemporaryAndRemovesIt) {
    TempDir dir;
    dir.WriteFile("a.bsa", "old");
    EXPECT_EXIT(
        {
            ReplaceWriter writer("a.bsa");
            writer.Write("new", 3);
            const std::size_t open = OpenDescriptors();
            RemovePendingTemporaries();  // what the fatal exit does, destructors skipped
            std::_Exit(OpenDescriptors() == open - 1 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(dir.ReadFile("a.bsa"), "old");
    EXPECT_EQ(dir.Snapshot().size(), 1u);
}

}  // namespace
}  // namespace zv::platform
