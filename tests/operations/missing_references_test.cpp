// Missing references: how names resolve (case, "/", the "Textures\" prefix, the .dds stem
// rule), and the check of a mod against itself, a data folder of the game and an archive made
// by our writer.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bsa/bsa_archive.h"
#include "work/scheduler.h"
#include "mod_fixture.h"
#include "operations/missing_references.h"
#include "operations/mod_lists.h"
#include "operations/operations.h"
#include "platform/fs.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;

// One lookup in an index that holds a single file.
struct Lookup {
    // Becomes the last part of the test's name, so each label must be unique and made of letters
    // and digits alone.
    const char* label;
    ResourceKind kind;
    const char* file;  // relative to its kind's folder
    // Differs from kind in one case alone, KindsApart, where an icon a.dds must not answer for a
    // texture of that name.
    ResourceKind lookupKind;
    const char* name;
    bool found;
};

// Two cases pin down the prefix rule. With a.dds held, Textures\Textures\a.dds loses one prefix,
// fails as Textures\a.dds, and is then found by its bare name. With textures\a.dds held,
// Textures\Textures\b\a.dds becomes Textures\b\a.dds and then a.dds; neither is the held file,
// though dropping more folders could have reached it.
const Lookup LOOKUPS[] = {
    {"Exact", KIND_TEXTURES, "wood.dds", KIND_TEXTURES, "wood.dds", true},
    {"CaseIgnored", KIND_TEXTURES, "Stone\\Granite.DDS", KIND_TEXTURES, "stone\\granite.dds", true},
    {"ForwardSlashes", KIND_MESHES, "f\\chair.nif", KIND_MESHES, "f/chair.nif", true},
    {"TexturesPrefixDropped", KIND_TEXTURES, "sub\\a.dds", KIND_TEXTURES, "TEXTURES\\sub\\a.dds", true},
    {"PrefixDroppedOnceThenTheBareName", KIND_TEXTURES, "a.dds", KIND_TEXTURES, "Textures\\Textures\\a.dds", true},
    {"PrefixDroppedOnlyOnce", KIND_TEXTURES, "textures\\a.dds", KIND_TEXTURES, "Textures\\Textures\\b\\a.dds", false},
    {"PrefixOnlyForTextures", KIND_MESHES, "a.nif", KIND_MESHES, "Textures\\a.nif", false},
    {"TgaFindsDds", KIND_TEXTURES, "rock.dds", KIND_TEXTURES, "rock.tga", true},
    {"IconTgaFindsDds", KIND_ICONS, "m\\cup.dds", KIND_ICONS, "M\\Cup.TGA", true},
    {"StemUpToTheLastDot", KIND_TEXTURES, "a.b.dds", KIND_TEXTURES, "a.b.tga", true},
    {"StemNeedsItsDot", KIND_TEXTURES, "rock.dds", KIND_TEXTURES, "rock", false},
    {"DdsDoesNotFindTga", KIND_TEXTURES, "rock.tga", KIND_TEXTURES, "rock.dds", false},
    {"NoStemRuleForMeshes", KIND_MESHES, "a.dds", KIND_MESHES, "a.nif", false},
    {"KindsApart", KIND_ICONS, "a.dds", KIND_TEXTURES, "a.dds", false},
    {"OtherName", KIND_TEXTURES, "wood.dds", KIND_TEXTURES, "wool.dds", false},
};

class ResolveTest : public ::testing::TestWithParam<Lookup> {};

// The index is fresh for each case and holds one file, so a hit can come from that file alone and
// a miss cannot be hidden by another.
TEST_P(ResolveTest, NameResolvesAsTheScansResolveIt) {
    const Lookup& c = GetParam();
    ResourceIndex index;
    index.Add(c.kind, c.file);
    EXPECT_EQ(index.Contains(c.lookupKind, c.name), c.found);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResolveTest, ::testing::ValuesIn(LOOKUPS),
                         [](const auto& test) { return std::string(test.param.label); });

// The mod of the check: one mesh and one plugin that name present, missing, prefix-spelled,
// .tga-for-.dds and differently cased resources, some of which only the game holds.
class CheckTest : public ModFixture {
protected:
    // Gives 13 references, the total that the tests below rely on. The mesh yields five, because
    // WOOD.DDS repeats wood.dds; the plugin yields eight from nine records, because DATA names a
    // texture in LTEX but not in MISC. Five of the 13 are in the mod: wood, granite from the mesh,
    // chair.nif, the chair icon and granite from LTEX. A record added or removed here shifts the
    // expected lists and counts.
    CheckTest() {
        dir.WriteFile("Textures\\wood.dds", "t");
        dir.WriteFile("Textures\\Stone\\Granite.dds", "t");
        dir.WriteFile("Icons\\chair.dds", "i");
        // The granite name needs three rules at once to reach Textures\Stone\Granite.dds: the
        // prefix dropped, case ignored and .tga answered by .dds.
        WriteMesh("Meshes\\chair.nif", {"wood.dds", "Textures\\stone\\granite.tga", "WOOD.DDS", "missing_leaf.dds",
                                        "game_rock.tga", "data_moss.dds"});
        dir.WriteFile("Meshes\\readme.txt", "not a mesh: names nothing");
        WritePlugin("Plugins\\mod.esp", {NamedRecord("STAT", "chair", "MODL", "chair.nif"),
                                         NamedRecord("STAT", "lamp", "MODL", "lamp.nif"),
                                         NamedRecord("MISC", "cup", "ITEX", "chair.tga"),
                                         NamedRecord("MISC", "bowl", "ITEX", "bowl.dds"),
                                         NamedRecord("LTEX", "ground", "DATA", "stone/granite.dds"),
                                         NamedRecord("BSGN", "sign", "TNAM", "sign.dds"),
                                         NamedRecord("MISC", "note", "DATA", "not_a_name.dds"),
                                         NamedRecord("STAT", "barrel", "MODL", "game\\barrel.nif"),
                                         NamedRecord("STAT", "tree", "MODL", "Data_Tree.NIF")});
    }

    // A data folder of the game, its subfolders spelled in other cases than the mod's.
    std::string DataFolder() const {
        // Written on request, so a case that doesn't call this sees no such folder. The two files
        // satisfy data_moss.dds and Data_Tree.NIF, which brings the missing count from 8 to 6.
        game.WriteFile("data/textures/data_moss.dds", "t");
        game.WriteFile("data/MESHES/data_tree.nif", "m");
        return (game.path() / "data").string();
    }

    // An archive of the game, written by our archive writer from files of its own folder.
    std::string Archive() const {
        // Built from the game folder's own path, because the current directory differs between
        // writing the archive in the stage and reading it from the mod.
        const std::string path = (game.path() / "game.bsa").string();
        const TempDir stage;  // the current directory while the archive is written
        stage.WriteFile("Textures/game_rock.dds", "t");
        stage.WriteFile("Meshes/game/barrel.nif", "m");
        // Holds game_rock.dds, which answers the mesh's game_rock.tga, and the barrel mesh. The
        // stage is gone once the function returns, so the check can find these two only through
        // the archive.
        BsaArchive(path, {"Textures\\game_rock.dds", "Meshes\\game\\barrel.nif"}).Write();
        return path;
    }

    // Kept apart from dir, so that the game's files are never counted as the mod's own and must be
    // found through GameData.
    TempDir game{false};
};

// What the check lists with the game's data given or not.
struct CheckCase {
    const char* label;
    bool data;
    bool archive;
    // The whole output in order: icons, textures, then meshes, by name within each kind, and the
    // summary last.
    std::vector<std::string> lines;
};

// Folder and archive each supply two different resources, so either alone leaves 8 - 2 = 6 missing
// and both leave 4. The total stays at 13 throughout: game data adds places to look, not
// references to check.
const CheckCase CHECK_CASES[] = {
    {"ModAlone", false, false,
     {"MISSING  ICON     bowl.dds  <- Plugins\\mod.esp  MISC bowl",
      "MISSING  TEXTURE  data_moss.dds  <- Meshes\\chair.nif",
      "MISSING  TEXTURE  game_rock.tga  <- Meshes\\chair.nif",
      "MISSING  TEXTURE  missing_leaf.dds  <- Meshes\\chair.nif",
      "MISSING  TEXTURE  sign.dds  <- Plugins\\mod.esp  BSGN sign",
      "MISSING  MESH     Data_Tree.NIF  <- Plugins\\mod.esp  STAT tree",
      "MISSING  MESH     game\\barrel.nif  <- Plugins\\mod.esp  STAT barrel",
      "MISSING  MESH     lamp.nif  <- Plugins\\mod.esp  STAT lamp", "13 references checked, 8 missing"}},
    {"WithTheDataFolder", true, false,
     {"MISSING  ICON     bowl.dds  <- Plugins\\mod.esp  MISC bowl",
      "MISSING  TEXTURE  game_rock.tga  <- Meshes\\chair.nif",
      "MISSING  TEXTURE  missing_leaf.dds  <- Meshes\\chair.nif",
      "MISSING  TEXTURE  sign.dds  <- Plugins\\mod.esp  BSGN sign",
      "MISSING  MESH     game\\barrel.nif  <- Plugins\\mod.esp  STAT barrel",
      "MISSING  MESH     lamp.nif  <- Plugins\\mod.esp  STAT lamp", "13 references checked, 6 missing"}},
    {"WithTheArchive", false, true,
     {"MISSING  ICON     bowl.dds  <- Plugins\\mod.esp  MISC bowl",
      "MISSING  TEXTURE  data_moss.dds  <- Meshes\\chair.nif",
      "MISSING  TEXTURE  missing_leaf.dds  <- Meshes\\chair.nif",
      "MISSING  TEXTURE  sign.dds  <- Plugins\\mod.esp  BSGN sign",
      "MISSING  MESH     Data_Tree.NIF  <- Plugins\\mod.esp  STAT tree",
      "MISSING  MESH     lamp.nif  <- Plugins\\mod.esp  STAT lamp", "13 references checked, 6 missing"}},
    {"WithBoth", true, true,
     {"MISSING  ICON     bowl.dds  <- Plugins\\mod.esp  MISC bowl",
      "MISSING  TEXTURE  missing_leaf.dds  <- Meshes\\chair.nif",
      "MISSING  TEXTURE  sign.dds  <- Plugins\\mod.esp  BSGN sign",
      "MISSING  MESH     lamp.nif  <- Plugins\\mod.esp  STAT lamp", "13 references checked, 4 missing"}},
};

// Takes the parameter through WithParamInterface because CheckTest already brings in
// ::testing::Test; TestWithParam would bring in a second one.
class CheckCaseTest : public CheckTest, public ::testing::WithParamInterface<CheckCase> {};

// GoogleTest finds this by argument type and prints the label for a failed case; without it the
// struct would be shown as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.label; }

// Missing references are a result, not an error: the status is ProblemsFound and no message box
// opens. Comparing whole vectors also fixes the order of the lines.
TEST_P(CheckCaseTest, ListsWhatNeitherTheModNorTheGameHolds) {
    const CheckCase& c = GetParam();
    GameData sources;
    if (c.data) sources.folders.push_back(DataFolder());
    if (c.archive) sources.archives.push_back(Archive());
    ui.lines.clear();  // the archive writer's lines
    EXPECT_EQ(CheckMissingReferences(sources, false), OperationStatus::ProblemsFound);
    EXPECT_EQ(ui.lines, c.lines);
    EXPECT_TRUE(ui.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckCaseTest, ::testing::ValuesIn(CHECK_CASES),
                         [](const auto& test) { return std::string(test.param.label); });

// Replaces both files of the constructor, leaving one plugin name and two mesh names, which makes
// the 3. The empty GameData means that the mod alone must satisfy them.
TEST_F(CheckTest, NothingMissingCompletes) {
    WritePlugin("Plugins\\mod.esp", {NamedRecord("STAT", "chair", "MODL", "CHAIR.nif")});
    WriteMesh("Meshes\\chair.nif", {"Textures\\Wood.tga", "wood.dds"});
    EXPECT_EQ(CheckMissingReferences({}, false), OperationStatus::Completed);
    EXPECT_EQ(ui.lines, std::vector<std::string>{"3 references checked, 0 missing"});  // .tga and .dds are two names
}

TEST_F(CheckTest, EveryNameCountsOncePerMeshOrRecord) {
    const FileList meshes = ListFolder(KIND_MESHES);
    const FileList plugins = ListFolder(KIND_PLUGINS);
    const std::vector<ResourceReference> references = CollectResourceReferences(meshes, plugins);
    // Has to stop the test on a wrong size, as the lines below index up to element 6.
    ASSERT_EQ(references.size(), 13u);
    EXPECT_EQ(references[0].name, "wood.dds");  // WOOD.DDS later in the same mesh is the same name
    EXPECT_EQ(references[0].file, "Meshes\\chair.nif");
    EXPECT_FALSE(references[0].FromPlugin());
    // Mesh references come before plugin references: the five distinct names of the mesh take 0 to
    // 4, the plugin's chair.nif takes 5 and lamp.nif takes 6.
    const ResourceReference& lamp = references[6];
    EXPECT_EQ(lamp.kind, KIND_MESHES);
    EXPECT_EQ(lamp.name, "lamp.nif");
    EXPECT_EQ(lamp.file, "Plugins\\mod.esp");
    EXPECT_EQ(lamp.recordType, "STAT");
    EXPECT_EQ(lamp.recordId, "lamp");
    EXPECT_EQ(lamp.field, "MODL");
}

TEST_F(CheckTest, APluginOfManyRecordsIsCheckedWholeOnAnyThreadCount) {
    // Records enough to be looked at in several parts, in the only plugin: each names a mesh
    // (one in three is there) and an icon that is there.
    fs::remove(dir.path() / "Plugins" / "mod.esp");
    // If the old mesh stayed, its five texture names would join the 20000 counted below.
    fs::remove(dir.path() / "Meshes" / "chair.nif");
    dir.WriteFile("Icons\\cup.dds", "i");
    dir.WriteFile("Meshes\\m0.nif", "m");
    std::vector<TestRecord> records;
    // Each record gives two references, hence 20000. The index runs to 9999, so 3334 records name
    // m0.nif, which exists, and 3333 each name m1.nif and m2.nif, which makes 6666 missing.
    for (int i = 0; i < 10000; ++i)
        records.push_back(TestRecord{"MISC", {{"NAME", Zstring(Format("r%d", i))},
                                              {"MODL", Zstring(Format("m%d.nif", i % 3))},
                                              {"ITEX", Zstring("cup.dds")}}});
    WritePlugin("Plugins\\big.esp", records);
    // Keeps the lines of the one-thread run, against which the four-thread run is compared.
    std::vector<std::string> one;
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        SetWorkerThreads(threads);
        ui.lines.clear();
        EXPECT_EQ(CheckMissingReferences({}, false), OperationStatus::ProblemsFound);
        // Reset before the assertions, because a failing ASSERT_EQ leaves the test at once and the
        // thread count would carry over to later tests.
        SetWorkerThreads(0);
        // One line for each of the 6666 missing references and the summary, so the last missing
        // one has index 6665.
        ASSERT_EQ(ui.lines.size(), 6667u);
        EXPECT_EQ(ui.lines.front(), "MISSING  MESH     m1.nif  <- Plugins\\big.esp  MISC r1");
        EXPECT_EQ(ui.lines[6665], "MISSING  MESH     m2.nif  <- Plugins\\big.esp  MISC r9998");
        EXPECT_EQ(ui.lines.back(), "20000 references checked, 6666 missing");
        if (one.empty()) one = ui.lines;
        EXPECT_EQ(ui.lines, one);
    }
}

TEST_F(CheckTest, GameDataThatCannotBeReadRefusesNamingIt) {
    dir.WriteFile("broken.bsa", "BSA?");
    dir.WriteFile("plain.txt", "not a folder");
    struct Case {
        // Braces fill folders first, then archives.
        GameData game;
        std::string box;
    };
    const Case cases[] = {
        {{{"no such folder"}, {}}, "Cannot read data folder no such folder"},
        {{{"plain.txt"}, {}}, "Cannot read data folder plain.txt"},
        {{{}, {"missing.bsa"}}, "Cannot open file missing.bsa"},
        {{{}, {"broken.bsa"}}, "BSA archive broken.bsa is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        // All cases share one recording interface, so leftovers of the previous case would break
        // the count of one box.
        ui.boxes.clear();
        ui.lines.clear();
        EXPECT_EQ(CheckMissingReferences(c.game, false), OperationStatus::Refused);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, c.box);
        EXPECT_EQ(ui.boxes[0].type, MB_OK | MB_ICONERROR);
        // The fixture's mod does have missing references, so silence here shows that the refusal
        // comes before any of them is listed.
        EXPECT_TRUE(ui.lines.empty());
    }
}

TEST_F(CheckTest, DataFolderIsWalkedWholeAndSkipsDotNames) {
    ResourceIndex index;
    game.WriteFile("data/Textures/.hidden/a.dds", "t");
    game.WriteFile("data/Textures/deep/er/b.dds", "t");
    // The trailing slash is deliberate input: the folder must be accepted with it too.
    ASSERT_TRUE(AddDataFolder(index, (game.path() / "data/").string()));
    EXPECT_TRUE(index.Contains(KIND_TEXTURES, "deep\\er\\b.tga"));
    EXPECT_FALSE(index.Contains(KIND_TEXTURES, ".hidden\\a.dds"));
    // Counts files under whatever name, so it also catches the hidden file being added with a
    // different spelling.
    EXPECT_EQ(index.added(), 1u);
}

TEST_F(CheckTest, DataFolderIsListedOnceAndCountsEveryCaseVariantOfAKindsFolder) {
    if (FileSystemIgnoresCase()) GTEST_SKIP() << "no two folders differ only in case here";
    ResourceIndex index;
    game.WriteFile("data/textures/sub/a.dds", "t");
    game.WriteFile("data/Textures/Sub/b.dds", "t");
    game.WriteFile("data/MESHES/m.nif", "m");
    struct Counter : platform::ListingObserver {
        void Listed(const std::string& folder) override { ++counts[folder]; }
        // Keyed by the folder as spelled, so textures and Textures stay separate and a second
        // listing of either shows as 2.
        std::map<std::string, int> counts;
    } counter;
    platform::SetListingObserver(&counter);
    // The result is held until the observer is cleared. Asserting here could leave the test with
    // the platform still pointing at counter, a local that no longer exists.
    const bool added = AddDataFolder(index, (game.path() / "data").string());
    platform::SetListingObserver(nullptr);
    ASSERT_TRUE(added);
    EXPECT_TRUE(index.Contains(KIND_TEXTURES, "sub\\a.dds"));
    EXPECT_TRUE(index.Contains(KIND_TEXTURES, "sub\\b.dds"));
    EXPECT_TRUE(index.Contains(KIND_MESHES, "m.nif"));
    EXPECT_EQ(counter.counts.size(), 6u);  // data, both texture folders, their subfolders, MESHES
    for (const auto& [folder, count] : counter.counts) EXPECT_EQ(count, 1) << folder;
}

}  // namespace
}  // namespace zv::test
