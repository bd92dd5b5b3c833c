// Book art and sounds: the optional folders beside Icons, Textures and Meshes, through every
// command of the command line program, with names resolved as the game resolves them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mod_fixture.h"
#include "resources/nif_textures.h"
#include "support/cli_runner.h"

namespace zv::test {
namespace {

// Runs the command line program on small mods that the fixtures' constructors write, and checks
// exit codes, output and the files that remain. Commands are often chained, so that one confirms
// another: a template is fed to a dry rename, an archive is checked and extracted, a rename is
// undone, and a second delete must find nothing. The later fixtures turn from book art and sounds
// to the names that meshes give their textures and to the big icons of magic effects. In each, a
// file counts as used only when the game's own lookup would load it.
class EngineFoldersTest : public ModFixture {
protected:
    // A mod whose book shows two images (one in BookArt, one only with its tag's size), one in
    // Textures, and whose sound and dialogue name a .wav that the mod ships as .mp3.
    EngineFoldersTest() {
        dir.WriteFile("BookArt\\DU\\plan.dds", "b");
        // The numbers in the name are the width and height of the tag that shows it: map.dds with
        // WIDTH 256 and HEIGHT 128 leads to map_256_128.dds.
        dir.WriteFile("BookArt\\DU\\map_256_128.dds", "b");
        dir.WriteFile("BookArt\\DU\\spare.dds", "b");
        dir.WriteFile("Textures\\DU\\plan.dds", "t");  // the game loads the book art in its place
        dir.WriteFile("Textures\\seal.dds", "t");
        dir.WriteFile("Sound\\Fx\\drum.mp3", "s");
        dir.WriteFile("Sound\\Fx\\spare.wav", "s");
        dir.WriteFile("Sound\\Vo\\hello.wav", "s");
        // The records make six references: four images in the book's text, one sound and one line
        // of dialogue. Only gone.dds has no file. The others differ from their files in slashes,
        // case, extension or size suffix, so each has to be resolved by a rule and not by plain
        // comparison.
        WritePlugin("Plugins\\mod.esp",
                    {TestRecord{"BOOK", {{"NAME", Zstring("du_plans")},
                                         {"TEXT", "<IMG SRC=\"DU/plan.tga\"><IMG SRC=\"DU/map.dds\" WIDTH=\"256\" "
                                                  "HEIGHT=\"128\"><IMG SRC=\"seal.dds\"><IMG SRC=\"gone.dds\">"}}},
                     TestRecord{"SOUN", {{"NAME", Zstring("drum")}, {"FNAM", Zstring("Fx\\drum.wav")}}},
                     TestRecord{"INFO", {{"INAM", Zstring("1")}, {"SNAM", Zstring("vo/hello.wav")}}}});
    }

    CliRun Run(const std::string& arguments) const {
        // The folder is put in quotes so that a path with spaces still arrives as one argument.
        return RunCli("-C \"" + dir.path().string() + "\" " + arguments, outputs.path());
    }

    // A folder apart from the mod, so that nothing RunCli puts there lands among the files the
    // tests list.
    TempDir outputs{false};
};

TEST_F(EngineFoldersTest, StatusCountsThemAfterTheMeshesAndOnlyWhereTheyAre) {
    const CliRun run = Run("status");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("Found 0 mesh file(s)\nFound 3 book art file(s)\nFound 3 sound file(s)\n"
                           "Found 1 ESP/ESM file(s)\n"),
              std::string::npos)
        << run.out;
    // An optional folder that is absent has no line at all, unlike the meshes, which are reported
    // even with a count of 0.
    std::filesystem::remove_all(dir.path() / "Sound");
    std::filesystem::rename(dir.path() / "BookArt", dir.path() / "bookart");  // found in any case
    const CliRun without = Run("status");
    EXPECT_NE(without.out.find("Found 0 mesh file(s)\nFound 3 book art file(s)\nFound 1 ESP/ESM file(s)\n"),
              std::string::npos)
        << without.out;
}

TEST_F(EngineFoldersTest, TemplateCountsWhatTheGameLoadsAndTheReaderTakesItBack) {
    ASSERT_EQ(Run("template t.cfg").exitCode, 0);
    const std::string cfg = dir.ReadFile("t.cfg");
    const auto line = [](const char* name, const char* comment) {
        return Format("%-34s  %-34s ; %s\r\n", name, name, comment);
    };
    // Textures\DU\plan.dds is unreferenced although the book's text seems to name it, because the
    // book art of the same name is found first. seal.dds has no book art, so its reference falls
    // through to Textures.
    const std::string expected = "\r\n[Textures]\r\n\r\n" + line("DU\\plan.dds", "NOT REFERENCED") +
                                 line("seal.dds", "1 refs") + "\r\n[BookArt]\r\n\r\n" +
                                 line("DU\\map_256_128.dds", "1 refs") + line("DU\\plan.dds", "1 refs") +
                                 line("DU\\spare.dds", "NOT REFERENCED") + "\r\n[Sound]\r\n\r\n" +
                                 line("Fx\\drum.mp3", "1 refs") + line("Fx\\spare.wav", "NOT REFERENCED") +
                                 line("Vo\\hello.wav", "1 refs");
    // The size is checked first because the subtraction below is unsigned: with a shorter file it
    // would wrap around, and substr would throw instead of giving a readable failure.
    ASSERT_GE(cfg.size(), expected.size());
    EXPECT_EQ(cfg.substr(cfg.size() - expected.size()), expected);
    // Every section is read back: a dry run of the template renames nothing and warns of nothing.
    const CliRun dry = Run("rename --dry-run t.cfg");
    EXPECT_EQ(dry.exitCode, 0) << dry.out << dry.err;
    EXPECT_EQ(dry.out.find("ERROR"), std::string::npos) << dry.out;
}

TEST_F(EngineFoldersTest, ReportAndDeleteTakeOnlyWhatTheGameDoesNotLoad) {
    ASSERT_EQ(Run("report r.txt").exitCode, 0);
    const std::string report = dir.ReadFile("r.txt");
    // The closing dashes are part of the search, so nothing else may follow these three files in
    // the list of unused ones.
    EXPECT_NE(report.find("  Textures\\DU\\plan.dds\r\n  BookArt\\DU\\spare.dds\r\n  Sound\\Fx\\spare.wav\r\n---"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("BOOKART  DU\\map_256_128.dds:\r\n  mod.esp                           BOOK du_plans\r\n"),
              std::string::npos);
    // The dialogue record carries no NAME, so the column after INFO stays empty and the line ends
    // in a space.
    EXPECT_NE(report.find("SOUND    Vo\\hello.wav:\r\n  mod.esp                           INFO \r\n"), std::string::npos);
    ASSERT_EQ(Run("report --json r.json").exitCode, 0);
    const std::string json = dir.ReadFile("r.json");
    // Four backslashes in the source are two in the file, since JSON escapes the one in the stored
    // name.
    EXPECT_NE(json.find("\"kind\": \"bookart\",\n      \"name\": \"DU\\\\spare.dds\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"kind\": \"sound\",\n      \"name\": \"Fx\\\\drum.mp3\""), std::string::npos);

    const CliRun run = Run("delete --yes");
    EXPECT_EQ(run.exitCode, 0);
    // Book art and sounds are deleted after the textures, each under a heading of its own.
    EXPECT_NE(run.out.find("Deleting unused textures...\n--> deleted Textures\\DU\\plan.dds\n"
                           "Deleting unused book art...\n--> deleted BookArt\\DU\\spare.dds\n"
                           "Deleting unused sounds...\n--> deleted Sound\\Fx\\spare.wav\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(FilesBelow(dir, "BookArt"), (std::vector<std::string>{"DU/map_256_128.dds", "DU/plan.dds"}));
    EXPECT_EQ(FilesBelow(dir, "Sound"), (std::vector<std::string>{"Fx/drum.mp3", "Vo/hello.wav"}));
    EXPECT_EQ(FilesBelow(dir, "Textures"), (std::vector<std::string>{"seal.dds"}));
    // Everything left is used: a second delete deletes nothing.
    const CliRun again = Run("delete --yes");
    EXPECT_EQ(again.out.find("deleted"), std::string::npos) << again.out;
}

TEST_F(EngineFoldersTest, CheckFindsOnlyTheImageThatNothingHolds) {
    const CliRun run = Run("check");
    // Exit code 3 tells a caller that references are missing; the same check ends with 0 below,
    // once the game's data holds the image.
    EXPECT_EQ(run.exitCode, 3);
    // The count is the four images and two sounds of the fixture, found or not.
    EXPECT_EQ(run.out, "MISSING  BOOKART  gone.dds  <- Plugins\\mod.esp  BOOK du_plans\n"
                       "6 references checked, 1 missing\n");
    // The game's data holds it in its own BookArt folder.
    TempDir game(false);
    game.WriteFile("Data Files\\bookart\\gone.dds", "g");
    const CliRun against = Run("check --data \"" + (game.path() / "Data Files").string() + "\"");
    EXPECT_EQ(against.exitCode, 0) << against.out;
}

TEST_F(EngineFoldersTest, ArchivePacksThemAndExtractWritesThemBack) {
    const CliRun bsa = Run("bsa a.bsa");
    ASSERT_EQ(bsa.exitCode, 0) << bsa.err;
    EXPECT_NE(bsa.out.find("Adding bookart\\du\\plan.dds  (1 bytes)\n"), std::string::npos) << bsa.out;
    EXPECT_NE(bsa.out.find("Adding sound\\fx\\drum.mp3  (1 bytes)\n"), std::string::npos);
    const CliRun list = Run("list a.bsa");
    EXPECT_NE(list.out.find("bookart\\du\\map_256_128.dds"), std::string::npos) << list.out;
    // Without the folders, the archive holds what the game loads.
    std::filesystem::remove_all(dir.path() / "BookArt");
    // With both folders gone, a reference to book art or a sound can only be met from the archive.
    std::filesystem::remove_all(dir.path() / "Sound");
    const CliRun check = Run("check --archive a.bsa");
    EXPECT_EQ(check.out, "MISSING  BOOKART  gone.dds  <- Plugins\\mod.esp  BOOK du_plans\n"
                         "6 references checked, 1 missing\n");
    // The counterpart without the archive: now the sound is missing, which shows that the archive
    // met it before. The name is printed as the record spells it, slash included.
    EXPECT_NE(Run("check").out.find("MISSING  SOUND    vo/hello.wav  <- Plugins\\mod.esp  INFO \n"), std::string::npos);
    const CliRun extract = Run("extract a.bsa --to out");
    ASSERT_EQ(extract.exitCode, 0) << extract.out << extract.err;
    // The archive holds its names in lower case, so DU comes back as du, while the resource folder
    // itself gets its usual spelling.
    EXPECT_EQ(FilesBelow(dir, "out/BookArt"),
              (std::vector<std::string>{"du/map_256_128.dds", "du/plan.dds", "du/spare.dds"}));
    EXPECT_EQ(FilesBelow(dir, "out/Sound"), (std::vector<std::string>{"fx/drum.mp3", "fx/spare.wav", "vo/hello.wav"}));
}

TEST_F(EngineFoldersTest, RenameMovesBookArtAndSoundsRewritesTheirNamesAndUndoTakesItBack) {
    // Taken before r.cfg and t.cfg are written, which is why both are removed before the undo is
    // compared with it.
    const auto before = ModSnapshot(dir);
    dir.WriteFile("r.cfg", "[BookArt]\nDU\\plan.dds DU2\\plan.dds\nDU\\map_256_128.dds DU2\\map_256_128.dds\n"
                           "[Sound]\nFx\\drum.mp3 Fx2\\drum.mp3\nVo\\hello.wav Vo2\\hi.wav\n");
    const CliRun run = Run("rename r.cfg");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(FilesBelow(dir, "BookArt"), (std::vector<std::string>{"DU/spare.dds", "DU2/map_256_128.dds", "DU2/plan.dds"}));
    EXPECT_EQ(FilesBelow(dir, "Sound"), (std::vector<std::string>{"Fx/spare.wav", "Fx2/drum.mp3", "Vo2/hi.wav"}));
    const std::string plugin = dir.ReadFile("Plugins\\mod.esp");
    // The new names are written as the files are stored: plan.tga becomes DU2\plan.dds, and
    // map.dds gets its full name with the size in it. The tag's WIDTH stays in place.
    EXPECT_NE(plugin.find("<IMG SRC=\"DU2\\plan.dds\"><IMG SRC=\"DU2\\map_256_128.dds\" WIDTH"), std::string::npos);
    // The record said .wav, but the file is an .mp3, so the rewritten name takes the real
    // extension.
    EXPECT_NE(plugin.find(Zstring("Fx2\\drum.mp3")), std::string::npos);
    EXPECT_NE(plugin.find(Zstring("Vo2\\hi.wav")), std::string::npos);
    const std::string log = Log();
    EXPECT_NE(log.find("Renaming book art files\r\nRENAMED  DU\\map_256_128.dds"), std::string::npos) << log;
    EXPECT_NE(log.find("Renaming sound files\r\nRENAMED  Fx\\drum.mp3"), std::string::npos);
    // Each image in the book's text counts by itself: two images and two sounds make 4, though the
    // images share one TEXT field.
    EXPECT_NE(log.find("  Updated 4 fields\r\n"), std::string::npos);
    // The template of the renamed mod counts every renamed name as the game finds it.
    ASSERT_EQ(Run("template t.cfg").exitCode, 0);
    EXPECT_EQ(dir.ReadFile("t.cfg").find("NOT REFERENCED\r\nDU2"), std::string::npos);
    std::filesystem::remove(dir.path() / "t.cfg");
    std::filesystem::remove(dir.path() / "r.cfg");
    ASSERT_EQ(Run("undo").exitCode, 0);
    EXPECT_EQ(ModSnapshot(dir), before);
}

TEST_F(ModFixture, ABookImageNamedThroughTexturesKeepsTheTextureAndNotTheBookArtOfItsName) {
    dir.WriteFile("BookArt\\pic.dds", "b");                  // its bare name, looked at only when Textures lacks it
    dir.WriteFile("BookArt\\textures\\du\\pic.dds", "b");  // never looked at
    dir.WriteFile("Textures\\du\\pic.dds", "t");
    // The image's path starts with textures\, so it leads to Textures\du\pic.dds, with .dds found
    // in place of .tga. Neither book art file is used, and the delete takes both.
    WritePlugin("Plugins\\mod.esp", {TestRecord{"BOOK", {{"NAME", Zstring("b")}, {"TEXT", "<IMG SRC=\"textures\\du\\pic.tga\">"}}}});
    TempDir outputs(false);
    const CliRun run = RunCli("-C \"" + dir.path().string() + "\" delete --yes", outputs.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(FilesBelow(dir, "Textures"), (std::vector<std::string>{"du/pic.dds"}));
    EXPECT_EQ(FilesBelow(dir, "BookArt"), (std::vector<std::string>{}));
    EXPECT_EQ(RunCli("-C \"" + dir.path().string() + "\" check", outputs.path()).out, "1 references checked, 0 missing\n");
}

// A mesh that names its textures by an absolute path and by a folder that does not exist: the
// game loads Textures\wood\oak.dds and Textures\seal.dds, and so does every command.
class EngineNamesInMeshesTest : public ModFixture {
protected:
    EngineNamesInMeshesTest() {
        dir.WriteFile("Textures\\wood\\oak.dds", "t");
        dir.WriteFile("Textures\\wood\\oak.tga", "t");  // a spelling the game does not load
        dir.WriteFile("Textures\\seal.dds", "t");
        WriteMesh("Meshes\\chest.nif", {"C:\\Games\\Data Files\\Textures\\wood\\oak.tga", "gone\\seal.dds"});
        WritePlugin("Plugins\\mod.esp", {NamedRecord("CONT", "chest", "MODL", "chest.nif")});
    }

    CliRun Run(const std::string& arguments) const {
        return RunCli("-C \"" + dir.path().string() + "\" " + arguments, outputs.path());
    }

    TempDir outputs{false};
};

TEST_F(EngineNamesInMeshesTest, CheckReportAndDeleteTakeTheFilesTheGameLoads) {
    // One reference is the plugin's to chest.nif, the other two are the mesh's to its textures.
    EXPECT_EQ(Run("check").out, "3 references checked, 0 missing\n");
    ASSERT_EQ(Run("report r.txt").exitCode, 0);
    const std::string report = dir.ReadFile("r.txt");
    // The dashes on both sides leave oak.tga as the only unused file in the list.
    EXPECT_NE(report.find("---\r\n  Textures\\wood\\oak.tga\r\n---"), std::string::npos) << report;
    const CliRun run = Run("delete --yes");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(FilesBelow(dir, "Textures"), (std::vector<std::string>{"seal.dds", "wood/oak.dds"}));
    EXPECT_EQ(Run("delete --yes").out.find("deleted"), std::string::npos);
}

TEST_F(EngineNamesInMeshesTest, RenameWritesTheShortFormAndSaysSo) {
    dir.WriteFile("r.cfg", "[Textures]\nwood\\oak.dds wood\\elm.dds\nseal.dds stamp.dds\n");
    const CliRun run = Run("rename r.cfg");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(ReadNifTextureNames((dir.path() / "Meshes" / "chest.nif").string()),
              (std::vector<std::string>{"Textures\\wood\\elm.dds", "stamp.dds"}));
    const std::string log = Log();
    // The log says that more than the file's name changed: without the NOTE line, the lost drive
    // and folders would look like a mistake.
    EXPECT_NE(log.find("RENAMED  C:\\Games\\Data Files\\Textures\\wood\\oak.tga -> Textures\\wood\\elm.dds\r\n"
                       "NOTE     C:\\Games\\Data Files\\Textures\\wood\\oak.tga is found by the game's rules; "
                       "written in its short form Textures\\wood\\elm.dds\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("NOTE     gone\\seal.dds is found by the game's rules; written in its short form stamp.dds\r\n"),
              std::string::npos);
}

TEST_F(ModFixture, DeleteKeepsTheDdsThatAnotherSpellingNamesAndSettlesInOneRun) {
    dir.WriteFile("Textures\\x.bmp", "b");
    dir.WriteFile("Textures\\x.dds", "d");
    dir.WriteFile("Textures\\y.tga", "t");
    // Neither name is spelled like a stored file. A .dds may stand in for any extension, but
    // another format may not, so x.bmp and y.tga are both unused.
    WriteMesh("Meshes\\a.nif", {"x.abc", "y.bmp"});
    WritePlugin("Plugins\\mod.esp", {NamedRecord("STAT", "a", "MODL", "a.nif")});
    TempDir outputs(false);
    const CliRun run = RunCli("-C \"" + dir.path().string() + "\" delete --yes", outputs.path());
    EXPECT_EQ(run.exitCode, 0);
    // x.abc loads x.dds; y.bmp loads nothing: the game would not take y.tga for it.
    EXPECT_EQ(FilesBelow(dir, "Textures"), (std::vector<std::string>{"x.dds"}));
    EXPECT_EQ(RunCli("-C \"" + dir.path().string() + "\" delete --yes", outputs.path()).out.find("deleted"),
              std::string::npos);
}

// A magic effect's icon and the big icon that the game shows beside it.
class BigIconsTest : public ModFixture {
protected:
    BigIconsTest() {
        dir.WriteFile("Icons\\s\\fire.dds", "i");
        dir.WriteFile("Icons\\s\\b_fire.dds", "b");
        dir.WriteFile("Icons\\s\\b_ice.dds", "b");  // no effect names ice
        dir.WriteFile("Icons\\s\\ice.dds", "i");   // named by an item, which has no big icon
        // The effect's s\fire.tga resolves to fire.dds, and the file beside it with b_ before its
        // name is used along with it. The item uses ice.dds alone.
        WritePlugin("Plugins\\mod.esp", {NamedRecord("MGEF", "fire", "ITEX", "s\\fire.tga"),
                                         NamedRecord("MISC", "cube", "ITEX", "s\\ice.dds")});
    }

    CliRun Run(const std::string& arguments) const {
        return RunCli("-C \"" + dir.path().string() + "\" " + arguments, outputs.path());
    }

    TempDir outputs{false};
};

TEST_F(BigIconsTest, AreUsedWhenTheirIconIsAndOnlyByAnEffect) {
    ASSERT_EQ(Run("delete --yes").exitCode, 0);
    // Only b_ice.dds goes: its icon is used, but by an item and not by an effect.
    EXPECT_EQ(FilesBelow(dir, "Icons"), (std::vector<std::string>{"s/b_fire.dds", "s/fire.dds", "s/ice.dds"}));
}

TEST_F(BigIconsTest, MoveWithTheirIconAndNeverApartFromIt) {
    dir.WriteFile("apart.cfg", "[Icons]\ns\\b_fire.dds s\\b_flame.dds\n");
    // Taken after apart.cfg is written, so the refused rename must leave this very state behind.
    const auto before = ModSnapshot(dir);
    const CliRun apart = Run("rename apart.cfg");
    EXPECT_EQ(apart.exitCode, 2);
    EXPECT_NE(apart.err.find("Cannot rename Icons\\s\\b_fire.dds apart from its icon Icons\\s\\fire.dds"),
              std::string::npos)
        << apart.err;
    EXPECT_EQ(ModSnapshot(dir), before);

    // Only the icon is listed. The big icon follows by itself to the new folder, and its name is
    // formed by putting b_ before the new one: t\flame.dds gives t\b_flame.dds.
    dir.WriteFile("r.cfg", "[Icons]\ns\\fire.dds t\\flame.dds\n");
    const CliRun run = Run("rename r.cfg");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // b_ice.dds and ice.dds stay where they are, since the rename touches only the listed icon and
    // its partner.
    EXPECT_EQ(FilesBelow(dir, "Icons"),
              (std::vector<std::string>{"s/b_ice.dds", "s/ice.dds", "t/b_flame.dds", "t/flame.dds"}));
    EXPECT_NE(Log().find("RENAMED  s\\fire.dds                       -> t\\flame.dds\r\n"
                         "RENAMED  s\\b_fire.dds                     -> t\\b_flame.dds\r\n"),
              std::string::npos)
        << Log();
    // The plugin names just the icon, so one rewritten name is enough for both files.
    EXPECT_NE(dir.ReadFile("Plugins\\mod.esp").find(Zstring("t\\flame.dds")), std::string::npos);
}

}  // namespace
}  // namespace zv::test
