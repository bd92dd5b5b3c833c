// The reference scan: the rename table filled from one folder, counts and rows from meshes
// and plugins, and files whose names are too long for an entry.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/format_error_text.h"
#include "log/message_log.h"
#include "mod_fixture.h"
#include "operations/scan_references.h"
#include "operations/mod_lists.h"
#include "tables/cfg_table.h"
#include "tables/xref_table.h"

namespace zv::test {
namespace {

using ScanReferencesTest = ModFixture;

// The rows of one entry, as the report walks them.
std::vector<std::string> RowsOf(std::uint32_t index) {
    std::vector<std::string> rows;
    // An entry without references has no first row to start from, so its row index is not
    // followed.
    if (Cfg.entries[index].refCount == 0) return rows;
    // The rows of one entry lie next to each other, so the walk ends at the first row of another
    // entry. The check against Xref.count comes first because rows behind it can be left over from
    // an earlier scan.
    for (std::uint32_t r = Cfg.entries[index].firstRefRow; r < Xref.count && Xref.rows[r].entryIndex == index; ++r)
        rows.push_back((Xref.rows[r].sourceKind == KIND_PLUGINS ? "plugin " : "nif ") +
                       std::string(Xref.rows[r].text));
    return rows;
}

// Builds a plugin row as RowsOf returns it: the file name padded to 32 columns, two spaces, the
// type right-aligned in 4 columns, a space and the name. For mod.esp (7 characters) that is 25
// spaces of padding and 2 more before the type.
std::string PluginRow(const char* file, const char* type, const char* name) {
    char text[200];
    std::snprintf(text, sizeof text, "%-32s  %4s %s", file, type, name);
    return std::string("plugin ") + text;
}

TEST_F(ScanReferencesTest, CountsMeshAndPluginReferencesPluginRowsFirst) {
    dir.WriteFile("Textures\\sub\\rock.dds", "r");
    dir.WriteFile("Textures\\Wood.DDS", "w");
    dir.WriteFile("Textures\\unused.tga", "u");
    WriteMesh("Meshes\\b.nif", {"Textures\\sub\\rock.dds"});
    WriteMesh("Meshes\\a\\a.nif", {"sub\\ROCK.dds", "wood.dds"});
    dir.WriteFile("Meshes\\notes.txt", "not a mesh");
    // Names rock with .tga although the file on disk is a .dds; the reference must still count for
    // it.
    WritePlugin("Plugins\\mod.esp", {NamedRecord("LTEX", "stone", "DATA", "sub\\rock.tga")});
    // Lies in a subfolder of Plugins, so its reference to wood.dds must not show up in wood's
    // rows.
    WritePlugin("Plugins\\sub\\ignored.esp", {NamedRecord("LTEX", "wood", "DATA", "wood.dds")});

    const FileList textures = ListFolder(KIND_TEXTURES);
    const NifFileList meshes = ListFolder<NifFileList>(KIND_MESHES);
    const FileList plugins = ListFolder(KIND_PLUGINS);
    ScanReferences(textures, KIND_TEXTURES, &meshes, &plugins);

    ASSERT_EQ(Cfg.count, 3u);
    const std::uint32_t rock = FindCfgEntry(KIND_TEXTURES, "sub\\rock.dds");
    const std::uint32_t wood = FindCfgEntry(KIND_TEXTURES, "wood.dds");
    const std::uint32_t unused = FindCfgEntry(KIND_TEXTURES, "unused.tga");
    // The indexes are checked before they are used, since a failed lookup must not reach into the
    // entries.
    ASSERT_LT(rock, Cfg.count);
    ASSERT_LT(wood, Cfg.count);
    ASSERT_LT(unused, Cfg.count);
    EXPECT_STREQ(Cfg.entries[rock].newName, "sub\\rock.dds");
    // The length takes in the dot: "sub\rock" has 8 characters, "sub\rock." has 9.
    EXPECT_EQ(Cfg.entries[rock].stemLength, 9);
    EXPECT_EQ(Cfg.entries[rock].refCount, 3u);
    // The plugin row leads, then the meshes in list order, so a\a.nif precedes b.nif although
    // b.nif was written first.
    EXPECT_EQ(RowsOf(rock), (std::vector<std::string>{PluginRow("mod.esp", "LTEX", "stone"),
                                                      "nif a\\a.nif", "nif b.nif"}));
    // The entry keeps the spelling of the file on disk, while the lookup above found it by its
    // lower-case name.
    EXPECT_STREQ(Cfg.entries[wood].originalName, "Wood.DDS");
    EXPECT_EQ(RowsOf(wood), (std::vector<std::string>{"nif a\\a.nif"}));
    EXPECT_EQ(Cfg.entries[unused].refCount, 0u);
    // Three rows for rock, one for wood and none for unused.
    EXPECT_EQ(Xref.count, 4u);
}

TEST_F(ScanReferencesTest, ReportsProgressThroughTheMeshesAndThePlugins) {
    const EveryProgressUpdate every;
    dir.WriteFile("Textures\\a.dds", "t");
    WriteMesh("Meshes\\a.nif", {"a.dds"});
    WriteMesh("Meshes\\b.nif", {"a.dds"});
    WritePlugin("Plugins\\mod.esp", {NamedRecord("LTEX", "stone", "DATA", "a.dds")});
    const FileList textures = ListFolder(KIND_TEXTURES);
    const NifFileList meshes = ListFolder<NifFileList>(KIND_MESHES);
    const FileList plugins = ListFolder(KIND_PLUGINS);
    ScanReferences(textures, KIND_TEXTURES, &meshes, &plugins);
    // Meshes are read before plugins, although plugin rows come first within an entry. Each phase
    // counts from 1 to its own total and closes with its own end mark.
    EXPECT_EQ(ui.progress, (std::vector<std::string>{"Scanning meshes 1/2", "Scanning meshes 2/2", "(end)",
                                                     "Scanning plugins 1/1", "(end)"}));
    EXPECT_EQ(Cfg.entries[0].refCount, 3u);
}

TEST_F(ScanReferencesTest, FindsOnlyTheScannedKindAndStartsOverEachTime) {
    dir.WriteFile("Icons\\a.dds", "i");
    dir.WriteFile("Textures\\a.dds", "t");
    // An ITEX name refers to an icon. A texture of the same name exists too, so only the kind can
    // tell the two apart.
    WritePlugin("Plugins\\mod.esp", {NamedRecord("MISC", "cup", "ITEX", "a.dds")});
    const FileList icons = ListFolder(KIND_ICONS);
    const FileList textures = ListFolder(KIND_TEXTURES);
    const FileList plugins = ListFolder(KIND_PLUGINS);

    ScanReferences(icons, KIND_ICONS, nullptr, &plugins);
    ASSERT_EQ(Cfg.count, 1u);
    EXPECT_EQ(Cfg.entries[0].kind, KIND_ICONS);
    EXPECT_EQ(Cfg.entries[0].refCount, 1u);
    EXPECT_EQ(Xref.count, 1u);

    // The second scan gets the same plugin but must replace the icon entry and drop its row;
    // leftovers would make the counts 2 and 1 instead of 1 and 0.
    ScanReferences(textures, KIND_TEXTURES, nullptr, &plugins);
    ASSERT_EQ(Cfg.count, 1u);
    EXPECT_EQ(Cfg.entries[0].kind, KIND_TEXTURES);
    EXPECT_EQ(Cfg.entries[0].refCount, 0u);
    EXPECT_EQ(Xref.count, 0u);
}

TEST_F(ScanReferencesTest, LeavesOutNamesTooLongForAnEntry) {
    const std::string fits = "sub\\" + std::string(95, 'f');    // 99 characters
    const std::string tooLong = "sub\\" + std::string(96, 'g');  // 100 characters
    dir.WriteFile("Textures\\" + fits, "f");
    dir.WriteFile("Textures\\" + tooLong, "g");
    const FileList textures = ListFolder(KIND_TEXTURES);
    // With neither meshes nor plugins passed, the table is filled from the folder alone.
    ScanReferences(textures, KIND_TEXTURES, nullptr, nullptr);

    ASSERT_EQ(Cfg.count, 1u);
    EXPECT_EQ(Cfg.entries[0].originalName, fits);
    // The limit applies to the name below Textures, with "sub\" included, while the warning shows
    // the path with the folder in front.
    EXPECT_EQ(ui.lines, (std::vector<std::string>{"WARNING! Skipped Textures\\" + tooLong +
                                                  " - its name is longer than 99 characters"}));
}

TEST_F(ScanReferencesTest, EmptyFolderStillReadsTheMeshesAndPlugins) {
    WriteMesh("Meshes\\m.nif", {"a.dds"});
    const NifFileList meshes = ListFolder<NifFileList>(KIND_MESHES);
    std::filesystem::remove(dir.path() / "Meshes" / "m.nif");  // listed, but it cannot be read
    std::vector<std::uint8_t> cut = BuildPlugin({NamedRecord("STAT", "x", "MODL", "x.nif")});
    cut.resize(cut.size() - 5);  // the last record ends past the end of the file
    dir.WriteFile("Plugins\\broken.esp", cut);
    const FileList textures = ListFolder(KIND_TEXTURES);
    const FileList plugins = ListFolder(KIND_PLUGINS);
    SetUi(nullptr);
    // Each call passes just one of the two lists, so that the fault in the mesh cannot hide the
    // one in the plugin. With no textures to look for, a fault can only arise if the files are
    // still read.
    EXPECT_EQ(FormatErrorText([&] { ScanReferences(textures, KIND_TEXTURES, &meshes, nullptr); }),
              "Cannot open file Meshes\\m.nif");
    EXPECT_EQ(FormatErrorFile([&] { ScanReferences(textures, KIND_TEXTURES, nullptr, &plugins); }), "broken.esp");
}

TEST_F(ScanReferencesTest, ReadsEveryFileDirectlyInPluginsInListOrder) {
    dir.WriteFile("Icons\\x.tga", "i");
    WritePlugin("Plugins\\b.esm", {NamedRecord("MISC", "cup", "ITEX", "x.tga")});
    WritePlugin("Plugins\\a.esp", {NamedRecord("MISC", "bowl", "ITEX", "X.TGA")});
    WritePlugin("Plugins\\sub\\c.esp", {NamedRecord("MISC", "jug", "ITEX", "x.tga")});
    const FileList icons = ListFolder(KIND_ICONS);
    const FileList plugins = ListFolder(KIND_PLUGINS);
    ScanReferences(icons, KIND_ICONS, nullptr, &plugins);
    ASSERT_EQ(Cfg.count, 1u);
    // Written as b.esm, then a.esp, but scanned as a.esp, then b.esm: the list order decides, not
    // the extension. The row from sub\c.esp is absent.
    EXPECT_EQ(RowsOf(0), (std::vector<std::string>{PluginRow("a.esp", "MISC", "bowl"), PluginRow("b.esm", "MISC", "cup")}));

    // Both broken: the first in list order ends the scan.
    std::vector<std::uint8_t> cut = BuildPlugin({NamedRecord("STAT", "x", "MODL", "x.nif")});
    cut.resize(cut.size() - 5);
    // The list made earlier still names both files, and the next scan reads their new contents.
    dir.WriteFile("Plugins\\a.esp", cut);
    dir.WriteFile("Plugins\\b.esm", cut);
    SetUi(nullptr);
    // A search that may only match at position 0 is a test for the beginning; the rest of the
    // message is left open.
    EXPECT_EQ(FormatErrorText([&] { ScanReferences(icons, KIND_ICONS, nullptr, &plugins); }).rfind("Invalid record in file a.esp", 0),
              0u);
}

}  // namespace
}  // namespace zv::test
