// Whether a path lies inside a folder: by spelling, through links, and through "..".

#include "platform/path_within.h"

#include "platform/fs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zv::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

TEST(PathText, ParentAndLastComponentAsSpelled) {
    EXPECT_EQ(ParentOf("a\\b\\c.dds"), "a\\b\\");
    EXPECT_EQ(ParentOf("a/b/"), "a/");
    EXPECT_EQ(ParentOf("c.dds"), ".");
    EXPECT_EQ(ParentOf("/"), "/");  // the root is its own folder
    EXPECT_EQ(LastComponent("a\\b\\"), "b");
    EXPECT_EQ(LastComponent("c.dds"), "c.dds");
    EXPECT_EQ(LastComponent(""), "");
}

// A folder tree with links in and out: Textures/away leads to Elsewhere, Out to Textures.
class Within : public ::testing::Test {
protected:
    Within() {
        dir.MakeDir("Textures/sub");
        dir.MakeDir("TexturesX");
        dir.MakeDir("Elsewhere");
        dir.MakeDir("Plugins");
        std::error_code noLinks;
        fs::create_directory_symlink("Textures", dir.path() / "Out", noLinks);
        if (!noLinks) fs::create_directory_symlink(dir.path() / "Elsewhere", dir.path() / "Textures/away", noLinks);
        if (!noLinks) fs::create_directory_symlink("..", dir.path() / "Textures/up", noLinks);
        linksMade = !noLinks;
    }

    TempDir dir;
    bool linksMade = false;
    const std::vector<std::string> textures{"Textures"};
};

struct WithinCase {
    const char* path;
    bool mayLieWithin;  // under any reading (the archive's question)
    bool staysWithin;   // where the file system puts it (the extraction's question)
    bool throughLink = false;
};

class WithinCases : public Within, public ::testing::WithParamInterface<WithinCase> {};

TEST_P(WithinCases, SpellingLinksAndParentsAreEachTakenIntoAccount) {
    const WithinCase& c = GetParam();
    if (c.throughLink && !linksMade) GTEST_SKIP() << "this system makes no symbolic links";
    EXPECT_EQ(PathMayLieWithin(c.path, textures), c.mayLieWithin);
    EXPECT_EQ(PathStaysWithin(c.path, "Textures"), c.staysWithin);
}

const WithinCase WITHIN_CASES[] = {
    {"Textures\\a.dds", true, true},
    {"textures/SUB/a.dds", true, true},               // any case
    {"Textures\\new\\deeper\\a.dds", true, true},     // folders that do not exist yet
    {"Plugins\\..\\Textures\\a.dds", true, true},
    {"Out\\a.dds", true, true, true},                 // a link to the folder
    {"Textures\\away\\a.dds", true, false, true},     // a link inside that leads elsewhere
    {"Textures\\up\\a.dds", true, false, true},       // a link inside that leads up
    {"Textures\\..\\a.dds", false, false},
    {"TexturesX\\a.dds", false, false},
    {"a.dds", false, false},
    {"Elsewhere\\a.dds", false, false},
};

INSTANTIATE_TEST_SUITE_P(Paths, WithinCases, ::testing::ValuesIn(WITHIN_CASES));

TEST_F(Within, TheFolderItselfMayNotBeTheArchiveAndAMissingFolderHoldsNothing) {
    EXPECT_TRUE(PathMayLieWithin("Textures", textures));
    EXPECT_TRUE(PathMayLieWithin("Textures\\", textures));
    EXPECT_TRUE(FolderLiesWithin("Textures\\sub", textures));
    EXPECT_FALSE(FolderLiesWithin("Elsewhere", textures));
    const std::vector<std::string> missing{"Missing"};
    EXPECT_FALSE(PathMayLieWithin("Missing\\a.dds", missing));
    EXPECT_FALSE(PathStaysWithin("Missing\\a.dds", "Missing"));
}

TEST_F(Within, NearestExistingFolderPassesOverMissingFoldersOnly) {
    EXPECT_EQ(NearestExistingFolder("Textures\\new\\deeper\\a.dds"), "Textures\\");
    EXPECT_EQ(NearestExistingFolder("a.dds"), ".");
    // Windows reads ".." by the spelling: there the folder before it need not exist.
    const bool parentBySpelling = fs::exists(dir.path() / "missing" / "..");
    EXPECT_EQ(NearestExistingFolder("missing\\..\\a.dds"),
              parentBySpelling ? std::optional<std::string>("missing\\..\\") : std::nullopt);
}

TEST(StaysBelowBySpelling, RefusesEveryWayOutByTheTextAlone) {
    for (const char* fine : {"textures\\a.dds", "a", "textures/sub/a.dds", "a..b\\c.dds", ".\\a.dds", "..a\\b"})
        EXPECT_TRUE(StaysBelowBySpelling(fine)) << fine;
    for (const char* out : {"", "..", "..\\a.dds", "a\\..\\..\\b", "a/../b", "a\\..", "\\a.dds", "/a.dds",
                            "c:\\a.dds", "c:a.dds", "a\\b:c"})
        EXPECT_FALSE(StaysBelowBySpelling(out)) << out;
}

TEST(MakeFolders, CreatesEveryMissingFolderOnTheWay) {
    TempDir dir;
    dir.MakeDir("Textures");
    EXPECT_TRUE(MakeFolders("textures\\new\\deeper"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "Textures/new/deeper"));  // the existing spelling is kept
    EXPECT_TRUE(MakeFolders((dir.path() / "abs/x/").string()));
    EXPECT_TRUE(fs::is_directory(dir.path() / "abs/x"));
    dir.WriteFile("file", "x");
    EXPECT_FALSE(MakeFolders("file\\sub"));
}

}  // namespace
}  // namespace zv::platform
