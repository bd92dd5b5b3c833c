#include "support/format_error_text.h"
#include "resources/file_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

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

// What a walk of one folder gives: its lines, how many files it holds, what is left of the folder.
struct Walked {
    std::vector<std::string> lines;
    std::uint32_t count = 0;
    std::vector<std::pair<std::string, std::string>> left;
    bool operator==(const Walked&) const = default;
};

// Walks a folder holding every kind of step (nested subfolders, dot names, a name with a
// backslash, links to a folder and to nothing, leftover temporaries) by way of one list.
template <class Walk>
Walked WalkMixedFolder(bool locked, Walk walk) {
    TempDir dir;
    for (const char* f : {"Textures/b.dds", "Textures/sub/c.dds", "Textures/sub/deep/d.dds",
                          "Textures/.hidden.dds", "Textures/.svn/x.dds", "Textures/z/.e.dds.zvtmp1-0",
                          "Textures/.f.dds.zvtmp2-0", "Textures/zz/g.dds"})
        dir.WriteFile(f, "x");
    std::ofstream(dir.path() / "Textures" / "a\\b.dds") << "x";  // a name, not a path, where names may hold one
    std::error_code noLinks;
    std::filesystem::create_symlink("..", dir.path() / "Textures/sub/up", noLinks);
    // After the subfolders in name order: its warning comes after theirs.
    if (!noLinks) std::filesystem::create_symlink("gone.dds", dir.path() / "Textures/y-gone", noLinks);
    test::RecordingUi ui;
    const test::UiScope scope(ui);
    platform::FolderLock lock;
    if (locked) {
        EXPECT_EQ(lock.Acquire(), platform::FolderLock::State::Held);
    }
    Walked walked;
    walked.count = walk();
    walked.lines = ui.lines;
    walked.left = dir.Snapshot();
    return walked;
}

TEST(FileListCount, TakesTheWalksStepsAsTheListThatKeepsThePaths) {
    for (const bool locked : {false, true}) {
        for (const bool recursive : {false, true}) {
            SCOPED_TRACE(testing::Message() << "locked " << locked << ", recursive " << recursive);
            const Walked kept = WalkMixedFolder(locked, [&] { return FileList("Textures", recursive).count(); });
            const Walked counted = WalkMixedFolder(
                locked, [&] { return FileList::CountListed(FileList::ListAhead("Textures", recursive)); });
            EXPECT_EQ(counted, kept);
            // The fixture reaches every kind of step: files below subfolders, leftovers removed.
            EXPECT_GE(kept.count, recursive ? 4u : 1u);
            const auto removals = std::count_if(kept.lines.begin(), kept.lines.end(), [](const std::string& line) {
                return line.starts_with("Removed leftover temporary file");
            });
            EXPECT_EQ(removals, locked ? (recursive ? 2 : 1) : 0);
        }
    }
}

TEST(MatchesPattern, Wildcards) {
    EXPECT_TRUE(MatchesPattern("noext", "*.*"));
    EXPECT_TRUE(MatchesPattern("A.NIF", "*.nif"));
    EXPECT_FALSE(MatchesPattern("a.nifx", "*.nif"));
    EXPECT_TRUE(MatchesPattern("ab.c", "a?.*"));
}

using FileListDeathTest = ::testing::Test;

TEST(FileListTest, AWalkStopsAtTheLimitNamingTheTopFolder) {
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
    EXPECT_EQ(test::FormatErrorText([] { FileList("Textures", true); }), "Too many files inside Textures");
    // Counting a listing stops at the same file with the same message.
    EXPECT_EQ(test::FormatErrorText([] { FileList::CountListed(FileList::ListAhead("Textures", true)); }),
              "Too many files inside Textures");
    // A list made empty names no folder.
    EXPECT_EQ(test::FormatErrorText([] { FileList().AddFolder("Textures", true); }), "Too many files inside ");
    std::filesystem::remove(dir.path() / "Textures/rejected");
    EXPECT_EQ(FileList::CountListed(FileList::ListAhead("Textures", true)), test::TEST_LIST_FILES);
}

}  // namespace
}  // namespace zv
