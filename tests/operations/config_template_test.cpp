// The configuration template: header, sections, quoting, reference counts, and a template that
// the configuration reader takes back as a rename of every file to itself.

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "log/message_log.h"
#include "mod_fixture.h"
#include "operations/operations.h"
#include "tables/cfg_table.h"
#include "tables/config_reader.h"

namespace zv::test {
namespace {

using ConfigTemplateTest = ModFixture;

// The header ends without a blank line because each section brings its own in front; with no files
// to list it is the whole template.
constexpr const char* HEADER =
    "; Zorvalith configuration file\n;\n"
    "; Anything after ';' is considered to be comment and ignored\n;\n"
    "; Each line contains two file names - old and new. Filenames should\n"
    "; include relative path from the base folder (Meshes or Textures).\n;\n"
    "; Filename length should not exceed 31 character. Also, if filename\n"
    "; contains spaces, it should be written in quotes (\").\n;\n"
    "; File contains 3 sections - [Textures], [Meshes] and [Icons]. Each of\n"
    "; those sections is optional, however all filenames must belong to one\n"
    "; of the sections\n;\n";

// One rename line as the template lays it out.
std::string Line(const std::string& column, const std::string& comment) {
    // Both columns hold the same name. The width of 34 only pads: the 44-character longName below
    // runs past it and shifts the rest of its line, and two such names stay far within the 400
    // bytes.
    char text[400];
    std::snprintf(text, sizeof text, "%-34s  %-34s ; %s\n", column.c_str(), column.c_str(), comment.c_str());
    return text;
}

TEST_F(ConfigTemplateTest, WritesSectionsInOrderWithCountsAndQuotes) {
    const std::string longName = "sub\\" + std::string(36, 'x') + ".dds";
    dir.WriteFile("Icons\\cup.tga", "0");
    dir.WriteFile("Textures\\old wall.dds", "1");
    dir.WriteFile("Textures\\rock.dds", "2");
    bool tabInName = true;  // Windows allows no tab in a file name
    try {
        dir.WriteFile("Textures\\semi;tab\t.dds", "3");
    } catch (const std::runtime_error&) {
        tabInName = false;
    }
    dir.WriteFile("Textures\\" + longName, "4");
    // Gives "old wall.dds" two of its 3 refs, with and without the Textures prefix. The third is
    // the plugin's OLD WALL.tga, which matches despite the case and the other image extension.
    dir.WriteFile("Meshes\\chair.nif", BuildNif({{"Textures\\old wall.dds"}, {"old wall.dds"}}));
    // No plugin names lamp.nif, so it is listed as NOT REFERENCED, yet the texture it names still
    // gets its 1 refs.
    dir.WriteFile("Meshes\\lamp.nif", BuildNif({{"Textures\\" + longName}}));
    dir.WriteFile("Meshes\\readme.txt", "not a mesh");
    WritePlugin("Plugins\\mod.esp", {NamedRecord("STAT", "chair", "MODL", "chair.nif"),
                                     NamedRecord("LTEX", "wall", "DATA", "OLD WALL.tga"),
                                     NamedRecord("MISC", "cup", "ITEX", "cup.tga")});

    ASSERT_EQ(GenerateConfigTemplate("out.cfg"), OperationStatus::Completed);

    // readme.txt must not appear: the Meshes section lists models, not whatever lies in the
    // folder.
    const std::string expected = std::string(HEADER) + "\n[Icons]\n\n" + Line("cup.tga", "1 refs") +
                                 "\n[Textures]\n\n" +
                                 Line("\"old wall.dds\"", "3 refs") + Line("rock.dds", "NOT REFERENCED") +
                                 (tabInName ? Line("semi;tab\t.dds", "NOT REFERENCED") : std::string()) +
                                 Line(longName, "1 refs") +
                                 "\n[Meshes]\n\n" + Line("chair.nif", "1 refs") +
                                 Line("lamp.nif", "NOT REFERENCED");
    EXPECT_EQ(dir.ReadFile("out.cfg"), Crlf(expected));
    EXPECT_EQ(ui.lines, (std::vector<std::string>{"Scanning files...", "Scanning references...",
                                                  "Configuration file out.cfg has been created"}));
    EXPECT_THROW(dir.ReadFile("zorvalith.log"), std::runtime_error);  // it keeps no log
}

TEST_F(ConfigTemplateTest, EmptyFoldersGiveTheHeaderAlone) {
    ASSERT_EQ(GenerateConfigTemplate("out.cfg"), OperationStatus::Completed);
    EXPECT_EQ(dir.ReadFile("out.cfg"), Crlf(HEADER));
}

TEST_F(ConfigTemplateTest, IsReadBackAsRenamingEveryFileToItself) {
    for (const char* path : {"Icons\\a.tga", "Icons\\sub\\b b.dds", "Textures\\x.dds",
                             "Textures\\deep\\er\\path name.tga", "Meshes\\m.nif", "Meshes\\d\\n.nif"})
        dir.WriteFile(path, std::string(path).ends_with(".nif") ? std::string() : std::string("img"));
    // The loop above created the two meshes empty; WriteMesh now overwrites them with real
    // contents.
    WriteMesh("Meshes\\m.nif", {"x.dds"});
    WriteMesh("Meshes\\d\\n.nif", {});
    ASSERT_EQ(GenerateConfigTemplate("t.cfg"), OperationStatus::Completed);
    // Drops the template command's own lines, so that the emptiness check below sees only what the
    // reader reports.
    ui.lines.clear();

    // Loading runs with a log open, as in the rename command, whose log holds the line with the
    // number of entries loaded.
    ASSERT_TRUE(OpenCurrentFile("read.log"));
    ASSERT_TRUE(LoadConfigFile("t.cfg"));
    CloseCurrentFile();
    EXPECT_TRUE(ui.lines.empty());
    ASSERT_EQ(Cfg.count, 6u);
    for (std::uint32_t i = 0; i < Cfg.count; ++i) EXPECT_STREQ(Cfg.entries[i].originalName, Cfg.entries[i].newName);
    // FindCfgEntry yields an index below Cfg.count for a name it finds. The three names cover one
    // of each kind, all in subfolders and two with a space.
    EXPECT_LT(FindCfgEntry(KIND_ICONS, "sub\\b b.dds"), Cfg.count);
    EXPECT_LT(FindCfgEntry(KIND_TEXTURES, "deep\\er\\path name.tga"), Cfg.count);
    EXPECT_LT(FindCfgEntry(KIND_MESHES, "d\\n.nif"), Cfg.count);
}

TEST_F(ConfigTemplateTest, FileThatCannotBeCreatedIsFatal) {
    // With the recording ui removed, the error goes to stderr, the stream EXPECT_EXIT matches. The
    // pattern is a regular expression, so a backslash is escaped once for it and once more for
    // C++.
    SetUi(nullptr);
    EXPECT_EXIT(GenerateConfigTemplate("no\\such\\folder\\t.cfg"), ::testing::ExitedWithCode(1),
                "Cannot create file no\\\\such\\\\folder\\\\t.cfg");
}

}  // namespace
}  // namespace zv::test
