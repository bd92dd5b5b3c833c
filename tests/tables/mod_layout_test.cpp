// Tests of the mod layout and the name rules.

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "tables/mod_layout.h"
#include "tables/resource_names.h"
#include "tables/tables.h"

namespace zv {
namespace {

TEST(ModLayout, ListsTheResourceFoldersThenThePluginsEachKindOnce) {
    std::set<ResourceKind> kinds;
    for (const ModFolder& folder : MOD_FOLDERS) {
        // The insert reports false for a kind already in the set, so a kind listed twice fails
        // here.
        EXPECT_TRUE(kinds.insert(folder.kind).second) << folder.name;
        EXPECT_STREQ(FolderOf(folder.kind).name, folder.name);
        EXPECT_STREQ(KindFolder(folder.kind), folder.name);
        EXPECT_EQ(FolderPathPrefix(folder.kind), std::string(folder.name) + "\\");
    }
    EXPECT_EQ(PLUGIN_FOLDER.kind, KIND_PLUGINS);
    EXPECT_FALSE(PLUGIN_FOLDER.walked);
    EXPECT_STREQ(PLUGIN_FOLDER.archivePrefix, "");
    for (const ModFolder& folder : RESOURCE_FOLDERS) {
        EXPECT_TRUE(folder.walked) << folder.name;
        // An archive stores a folder's files below its name in lower case.
        std::string lower(folder.name);
        // The cast matters because std::tolower is undefined for negative char values; "Textures"
        // must give the prefix "textures\".
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(std::string(folder.archivePrefix), lower + "\\");
    }
}

TEST(ModLayout, KeepsTheScanCheckAndMessageOrders) {
    // Joining the names into one string lets a single comparison catch a wrong order as well as a
    // missing or extra folder.
    std::string scanned, checked;
    for (const ModFolder& folder : MOD_FOLDERS) scanned += std::string(folder.name) + " ";
    for (const ModFolder* folder : CHECKED_FOLDERS) checked += std::string(folder->name) + " ";
    EXPECT_EQ(scanned, "Icons Textures Meshes BookArt Sound Plugins ");
    EXPECT_EQ(checked, "Textures Meshes Icons Plugins ");
    EXPECT_STREQ(PackedFoldersText(), "Icons, Textures and Meshes");
    // Only BookArt and Sound are optional; the four required folders are the same ones that the
    // checked order above lists.
    for (const ModFolder& folder : MOD_FOLDERS)
        EXPECT_EQ(folder.required, folder.kind != KIND_BOOKART && folder.kind != KIND_SOUND) << folder.name;
}

// The stem counts the characters up to and including the dot before "dds", folders included, and
// is 0 when the name has no such ending: "sub\A.DDS" gives 6, for "sub\A.".
struct NameCase {
    const char* name;
    std::int32_t stem;
    bool texturesPrefix;
    bool leaves;
};

class ResourceNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ResourceNames, ApplyTheStemPrefixAndFolderRules) {
    const NameCase& c = GetParam();
    EXPECT_EQ(StemLength(c.name), c.stem);
    EXPECT_EQ(HasTexturesPrefix(c.name), c.texturesPrefix);
    EXPECT_EQ(LeavesFolder(c.name), c.leaves);
}

// The textures prefix ignores case but needs a backslash, so "Textures/a.dds" has none. A name
// counts as leaving its folder through "..", a drive colon, or an empty part, whether doubled
// backslashes make it or a trailing one does, as in "Textures\".
INSTANTIATE_TEST_SUITE_P(
    Names, ResourceNames,
    ::testing::Values(NameCase{"a.dds", 2, false, false}, NameCase{"sub\\A.DDS", 6, false, false},
                      NameCase{"a.dds.tga", 0, false, false}, NameCase{"textures\\a.dds", 11, true, false},
                      NameCase{"Textures/a.dds", 11, false, false}, NameCase{"Textures\\", 0, true, true},
                      NameCase{"..\\a.dds", 5, false, true}, NameCase{"c:a.nif", 0, false, true},
                      NameCase{"a\\\\b.nif", 0, false, true}, NameCase{"noext", 0, false, false}));

TEST(ResourceNames, TakeSlashesForBackslashesAndFindStemsOnlyForIconsAndTextures) {
    EXPECT_EQ(WithBackslashes("a/b\\c/d.dds"), "a\\b\\c\\d.dds");
    EXPECT_TRUE(IsNameSeparator('/'));
    EXPECT_TRUE(IsNameSeparator('\\'));
    // A colon does not separate parts, although "c:a.nif" above counts as leaving the folder.
    EXPECT_FALSE(IsNameSeparator(':'));
    EXPECT_TRUE(HasStemRule(KIND_ICONS));
    EXPECT_TRUE(HasStemRule(KIND_TEXTURES));
    EXPECT_FALSE(HasStemRule(KIND_MESHES));
    EXPECT_FALSE(HasStemRule(KIND_PLUGINS));
}

}  // namespace
}  // namespace zv
