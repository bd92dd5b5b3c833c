#include "resources/file_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "support/low_limits.h"

namespace zv {
namespace {

using test::TempDir;

std::vector<std::string> Paths(const FileList& list) {
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < list.count(); ++i) out.push_back(*list.Item(i));
    return out;
}

TEST(FileList, WalksDepthFirstInNameOrderWithoutDotNames) {
    TempDir dir;
    for (const char* f : {"Textures/b.dds", "Textures/A/z.dds", "Textures/a.dds", "Textures/.hidden.dds",
                          "Textures/.svn/x.dds", "Textures/c/d/e.dds", "Textures/noext"})
        dir.WriteFile(f, "");
    const FileList list("Textures", true);
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"Textures\\A\\z.dds", "Textures\\a.dds", "Textures\\b.dds",
                                                     "Textures\\c\\d\\e.dds", "Textures\\noext"}));
    EXPECT_EQ(list.prefixLength, 9u);
    EXPECT_EQ(list.RelativePath(0), "A\\z.dds");
    EXPECT_EQ(list.Item(list.count()), nullptr);
}

TEST(FileList, RemovesLeftoverTemporariesOnlyWhileTheFolderIsLocked) {
    TempDir dir;
    test::RecordingUi ui;
    const test::UiScope scope(ui);
    dir.WriteFile("Plugins/.a.esp.zvtmp1-0", "cut");
    dir.WriteFile("Plugins/a.esp", "whole");
    EXPECT_EQ(Paths(FileList("Plugins", false)), (std::vector<std::string>{"Plugins\\a.esp"}));
    EXPECT_EQ(dir.ReadFile("Plugins/.a.esp.zvtmp1-0"), "cut");  // another command may be writing it
    EXPECT_TRUE(ui.lines.empty());

    platform::FolderLock lock;
    ASSERT_EQ(lock.Acquire(), platform::FolderLock::State::Held);
    EXPECT_EQ(Paths(FileList("Plugins", false)), (std::vector<std::string>{"Plugins\\a.esp"}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Plugins/.a.esp.zvtmp1-0"));
    EXPECT_EQ(ui.lines, (std::vector<std::string>{"Removed leftover temporary file Plugins\\.a.esp.zvtmp1-0"}));
}

TEST(FileList, NonRecursiveListSkipsSubfolders) {
    TempDir dir;
    dir.WriteFile("Plugins/a.esp", "");
    dir.WriteFile("Plugins/old/b.esp", "");
    EXPECT_EQ(Paths(FileList("Plugins", false)), (std::vector<std::string>{"Plugins\\a.esp"}));
    EXPECT_EQ(FileList("Missing", true).count(), 0u);
}

// A list that admits only names ending in "1", as a derived class sees them during the walk.
class OnlyOnes : public FileList {
public:
    explicit OnlyOnes(std::string_view name) : FileList(name, true, NoWalk{}) { Scan(folder); }
    bool Accept(const std::string& path) const override { return path.back() == '1'; }
};

TEST(FileList, TheWalkUsesTheDerivedAcceptanceTest) {
    TempDir dir;
    for (const char* f : {"Meshes/a1", "Meshes/a2", "Meshes/s/b1"}) dir.WriteFile(f, "");
    EXPECT_EQ(Paths(OnlyOnes("Meshes")), (std::vector<std::string>{"Meshes\\a1", "Meshes\\s\\b1"}));
}

TEST(FileList, AnEmptyListCollectsSeveralFoldersAndTexts) {
    TempDir dir;
    dir.WriteFile("Icons/i.dds", "");
    dir.WriteFile("Textures/t.dds", "");
    dir.WriteFile("Meshes/sub/m.nif", "");
    FileList list;
    list.AddFolder("Icons", true);
    list.AddFolder("Textures", true);
    list.AddFolder("Meshes", true);
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"Icons\\i.dds", "Textures\\t.dds", "Meshes\\sub\\m.nif"}));
    EXPECT_EQ(list.RelativePath(2), "Meshes\\sub\\m.nif");
    EXPECT_TRUE(list.recursive);
    list.AddFolder("Meshes", false);
    EXPECT_EQ(list.count(), 3u);
    EXPECT_TRUE(list.recursive);
}

TEST(FileList, AddGrowsPastTheWalkLimit) {
    const test::LowLimits limits;
    FileList list;
    for (std::uint32_t i = 0; i < test::TEST_LIST_FILES + 10; ++i) list.Add("Textures\\x.dds");
    EXPECT_EQ(list.count(), test::TEST_LIST_FILES + 10);
}

TEST(MatchesPattern, Wildcards) {
    EXPECT_TRUE(MatchesPattern("noext", "*.*"));
    EXPECT_TRUE(MatchesPattern("A.NIF", "*.nif"));
    EXPECT_FALSE(MatchesPattern("a.nifx", "*.nif"));
    EXPECT_TRUE(MatchesPattern("ab.c", "a?.*"));
}

using FileListDeathTest = ::testing::Test;

TEST(FileListDeathTest, AWalkStopsAtTheLimitNamingTheTopFolder) {
    const test::LowLimits limits;
    TempDir dir;
    dir.MakeDir("Textures/sub");
    for (std::uint32_t i = 0; i < test::TEST_LIST_FILES; ++i) dir.WriteFile("Textures/sub/" + std::to_string(i), "");
    EXPECT_EQ(FileList("Textures", true).count(), test::TEST_LIST_FILES);
    // Files that the acceptance test rejects do not count against the limit.
    dir.WriteFile("Textures/rejected", "");
    class SkipsRejected : public FileList {
    public:
        SkipsRejected() : FileList("Textures", true, NoWalk{}) { Scan(folder); }
        bool Accept(const std::string& path) const override { return path.find("rejected") == std::string::npos; }
    };
    EXPECT_EQ(SkipsRejected().count(), test::TEST_LIST_FILES);
    // The plain list accepts that file too: one more than it holds.
    EXPECT_EXIT(FileList("Textures", true), ::testing::ExitedWithCode(1), "^Too many files inside Textures\n$");
    // A list made empty names no folder.
    EXPECT_EXIT(FileList().AddFolder("Textures", true), ::testing::ExitedWithCode(1), "^Too many files inside \n$");
}

}  // namespace
}  // namespace zv
