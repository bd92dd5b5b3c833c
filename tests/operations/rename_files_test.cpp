// Rename/move: the fixed step order with every log line, own-kind matching, the files that
// stay, and the checks that end a run before anything on disk has changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "log/message_log.h"
#include "mod_fixture.h"
#include "operations/operations.h"
#include "platform/names.h"
#include "references/plugin_refs.h"
#include "tables/cfg_table.h"

namespace zv::test {
namespace {

using RenameFilesTest = ModFixture;

// Kept with plain line ends; the refusal test passes it through Crlf before comparing. The first
// newline ends the error message's own line and the second leaves the blank line after it, so the
// message has to come directly before this text in the log.
constexpr const char* REFUSAL_TAIL = "\n\nOperation has been aborted.\nNothing has been changed.\n";

// The log line for one move or one rewritten mesh name. The old name is padded on the right to 32
// columns, so "a.dds" is followed by 27 spaces and then the arrow; a name longer than 32 is not
// cut and pushes the arrow to the right. The arguments must be given exactly as the log shows
// them, with or without the resource folder.
std::string Renamed(const char* from, const char* to) { return Format("RENAMED  %-32s -> %s\n", from, to); }

// The log line for one rewritten plugin field: the record type, the record's own name and the file
// name the field now holds. The type is right-aligned in four columns, which the four-letter types
// used here fill exactly.
std::string Updated(const char* type, const char* name, const char* now) {
    return Format("UPDATED  %4s, %-32s  (now uses %s)\n", type, name, now);
}

// Each search starts one character after the last hit, so overlapping hits count separately: "aa"
// is found twice in "aaa". The log markers counted here cannot overlap themselves, so for them the
// result is the number of log lines carrying the marker.
std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Built from the iterator range rather than from a C string, so zero bytes inside a mesh or plugin
// are kept and a comparison with ReadFile covers the whole file.
std::string AsText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// One run through every step, with something to change and something to leave alone in each. The
// meshes are rewritten while still at their old paths, right after the textures move, and move
// themselves after the icons; the plugins come last. The expected log below fixes that order, so a
// step that changes place fails the test even when the files end up the same.
TEST_F(RenameFilesTest, MovesFilesRewritesMeshesThenPluginsAndLogsEveryStep) {
    dir.WriteFile("Textures\\a.dds", "texture a");
    dir.WriteFile("Textures\\keep.dds", "texture keep");
    dir.WriteFile("Textures\\sub\\c.dds", "texture c");
    dir.WriteFile("Icons\\i.tga", "icon");
    // One texture is named with the Textures folder in front and one without. The entry a.dds has
    // to match the first form too, and the new name keeps the folder: Textures\a.dds becomes
    // Textures\x\y\b.dds. No entry names keep.dds, so the log shows it as skipped.
    WriteMesh("Meshes\\chair.nif", {"Textures\\a.dds", "keep.dds"});
    WriteMesh("Meshes\\lamp.nif", {"other.dds"});
    WritePlugin("Plugins\\mod.esp", {NamedRecord("STAT", "chair", "MODL", "chair.nif"),
                                     NamedRecord("MISC", "cup", "ITEX", "i.tga"),
                                     NamedRecord("LTEX", "rock", "DATA", "a.dds")});
    // Names a mesh that has no entry. The plugin is looked at and logged, but it has to keep its
    // bytes.
    WritePlugin("Plugins\\other.esm", {NamedRecord("STAT", "x", "MODL", "unknown.nif")});
    // Names the mesh that moves, yet lies in a folder below Plugins. It has to stay as it is and
    // not appear in the log at all, since plugins are taken from the Plugins folder itself.
    WritePlugin("Plugins\\sub\\nested.esp", {NamedRecord("STAT", "y", "MODL", "chair.nif")});
    // Four entries in three sections. The line that gives sub\c.dds its own name is counted among
    // the four loaded entries but moves nothing and gets no log line.
    dir.WriteFile("mod.cfg",
                  "[Textures]\na.dds  x\\y\\b.dds\nsub\\c.dds sub\\c.dds\n"
                  "[Meshes]\nchair.nif  furn\\chair2.nif\n[Icons]\ni.tga new\\i2.tga\n");
    const std::string lamp = dir.ReadFile("Meshes\\lamp.nif");
    const std::string other = dir.ReadFile("Plugins\\other.esm");
    const std::string nested = dir.ReadFile("Plugins\\sub\\nested.esp");

    ASSERT_EQ(RenameFiles("mod.cfg"), OperationStatus::Completed);

    EXPECT_EQ(FilesBelow(dir, "Textures"), (std::vector<std::string>{"keep.dds", "sub/c.dds", "x/y/b.dds"}));
    EXPECT_EQ(dir.ReadFile("Textures\\x\\y\\b.dds"), "texture a");
    EXPECT_EQ(FilesBelow(dir, "Icons"), (std::vector<std::string>{"new/i2.tga"}));
    EXPECT_EQ(FilesBelow(dir, "Meshes"), (std::vector<std::string>{"furn/chair2.nif", "lamp.nif"}));
    EXPECT_EQ(dir.ReadFile("Meshes\\furn\\chair2.nif"), AsText(BuildNif({{"Textures\\x\\y\\b.dds"}, {"keep.dds"}})));
    EXPECT_EQ(dir.ReadFile("Meshes\\lamp.nif"), lamp);
    // All three fields are rewritten in one pass over the plugin. NotedPlugin builds the expected
    // bytes because a plugin with changed fields also receives the tool's note, which an unchanged
    // one like other.esm does not.
    EXPECT_EQ(dir.ReadFile("Plugins\\mod.esp"),
              AsText(NotedPlugin({NamedRecord("STAT", "chair", "MODL", "furn\\chair2.nif"),
                                  NamedRecord("MISC", "cup", "ITEX", "new\\i2.tga"),
                                  NamedRecord("LTEX", "rock", "DATA", "x\\y\\b.dds")})));
    EXPECT_EQ(dir.ReadFile("Plugins\\other.esm"), other);
    EXPECT_EQ(dir.ReadFile("Plugins\\sub\\nested.esp"), nested);

    // The whole log, not a selection. Under a mesh the old name is shown as the entry spells it,
    // a.dds, while the new one is shown as written into the mesh, with its folder. The heading of
    // a plugin without changes is logged as well.
    const std::string log = "Loaded 4 entries from mod.cfg\n\n"
                            "Renaming texture files\n" + Renamed("a.dds", "x\\y\\b.dds") + "\n"
                            "NIF File: Meshes\\chair.nif\n" + Renamed("a.dds", "Textures\\x\\y\\b.dds") +
                            "SKIPPED  keep.dds\n\n"
                            "NIF File: Meshes\\lamp.nif\nSKIPPED  other.dds\n\n"
                            "Renaming icon files\n" + Renamed("i.tga", "new\\i2.tga") + "\n"
                            "Renaming mesh files\n" + Renamed("chair.nif", "furn\\chair2.nif") + "\n"
                            "Updating plugin mod.esp\n" + Updated("STAT", "chair", "furn\\chair2.nif") +
                            Updated("MISC", "cup", "new\\i2.tga") + Updated("LTEX", "rock", "x\\y\\b.dds") +
                            "  Updated 3 fields\n\n"
                            "Updating plugin other.esm\n  No updates necessary\n\n";
    EXPECT_EQ(Log(), Crlf(log));
    // The list shows the stages and the closing line. Since the log is compared whole above, this
    // also shows that neither goes into the log.
    EXPECT_EQ(ui.lines, (std::vector<std::string>{"Scanning files...", "Updating meshes...", "Updating plugins...",
                                                  "Renaming completed. Check zorvalith.log for results."}));
}

// The same file name lies in three folders while the two entries for it give different new names,
// so a match against the wrong kind shows up in the resulting name. The one in Meshes has no entry
// of its own kind and has to stay.
TEST_F(RenameFilesTest, MatchesEachFolderOnlyAgainstEntriesOfItsOwnKind) {
    dir.WriteFile("Icons\\a.dds", "icon");
    dir.WriteFile("Textures\\a.dds", "texture");
    dir.WriteFile("Meshes\\a.dds", "not a mesh");
    // A name inside a mesh is a texture name, so it has to become tex_a.dds. The icon entry for
    // the same name stands first in the configuration, which would catch a lookup that ignores the
    // kind.
    WriteMesh("Meshes\\m.nif", {"a.dds"});
    dir.WriteFile("mod.cfg", "[Icons]\na.dds icon_a.dds\n[Textures]\na.dds tex_a.dds\n");

    ASSERT_EQ(RenameFiles("mod.cfg"), OperationStatus::Completed);

    EXPECT_EQ(FilesBelow(dir, "Icons"), (std::vector<std::string>{"icon_a.dds"}));
    EXPECT_EQ(FilesBelow(dir, "Textures"), (std::vector<std::string>{"tex_a.dds"}));
    EXPECT_EQ(dir.ReadFile("Textures\\tex_a.dds"), "texture");
    EXPECT_EQ(dir.ReadFile("Meshes\\m.nif"), AsText(BuildNif({{"tex_a.dds"}})));
    EXPECT_EQ(dir.ReadFile("Meshes\\a.dds"), "not a mesh");
    // Cfg is global and still holds the entries after the run. The count is asserted first because
    // the checks below index both entries; each must have renamed exactly one file, its own.
    ASSERT_EQ(Cfg.count, 2u);
    EXPECT_EQ(Cfg.entries[0].kind, KIND_ICONS);
    EXPECT_EQ(Cfg.entries[0].renamedCount, 1u);
    EXPECT_EQ(Cfg.entries[1].kind, KIND_TEXTURES);
    EXPECT_EQ(Cfg.entries[1].renamedCount, 1u);
}

// A change of case renames the file too (through a temporary name in its folder); a file that is
// not a mesh is passed over.
TEST_F(RenameFilesTest, RenamesAChangeOfCaseAndPassesOverFilesThatAreNotMeshes) {
    dir.WriteFile("Textures\\a.dds", "a");
    dir.WriteFile("Meshes\\notes.nif", "plain text, not a mesh");
    WritePlugin("Plugins\\mod.esp", {NamedRecord("STAT", "n", "MODL", "notes.nif")});
    dir.WriteFile("mod.cfg", "[Textures]\na.dds A.DDS\n[Meshes]\nnotes.nif n.nif\n");

    ASSERT_EQ(RenameFiles("mod.cfg"), OperationStatus::Completed);

    // The folder listing is compared instead of asking whether A.DDS exists: on a file system that
    // ignores case, that question gets the same answer before and after the rename.
    EXPECT_EQ(FilesBelow(dir, "Textures"), (std::vector<std::string>{"A.DDS"}));
    EXPECT_EQ(FilesBelow(dir, "Meshes"), (std::vector<std::string>{"notes.nif"}));
    // The plugin field follows the configuration, not the disk: it is changed to n.nif although
    // notes.nif stayed where it was. The log then has two warnings for the one entry, the first
    // when no file matches it and the second after the field's UPDATED line.
    EXPECT_EQ(Log(), Crlf("Loaded 2 entries from mod.cfg\n\n"
                          "WARNING! No file notes.nif to rename (line 4)\n"
                          "Renaming texture files\n" + Renamed("a.dds", "A.DDS") +
                          "\nRenaming icon files\n\nRenaming mesh files\n\n"
                          "Updating plugin mod.esp\n" + Updated("STAT", "n", "n.nif") +
                          "WARNING! Potential bug - \"notes.nif\" was not renamed in previous step!\n"
                          "  Updated 1 fields\n\n"));
}

// A change of case stopped between its two steps leaves the file under its temporary name: undo
// finds it there and puts it back under its old name.
TEST_F(RenameFilesTest, UndoOfAChangeOfCaseFindsTheFileAtEachOfItsThreePlaces) {
    // The places after both steps, between them and before the first. The temporary name is the
    // old one with a dot in front and .zvcase behind, in the same folder, so sub/a.dds waits as
    // sub/.a.dds.zvcase.
    for (const char* left : {"Textures/sub/A.DDS", "Textures/sub/.a.dds.zvcase", "Textures/sub/a.dds"}) {
        SCOPED_TRACE(left);
        dir.WriteFile("Textures/sub/a.dds", "a");
        dir.WriteFile("mod.cfg", "[Textures]\nsub\\a.dds sub\\A.DDS\n");
        const auto before = ModSnapshot(dir);
        ASSERT_EQ(RenameFiles("mod.cfg"), OperationStatus::Completed);
        ASSERT_EQ(FilesBelow(dir, "Textures"), std::vector<std::string>{"sub/A.DDS"});
        // The rename above has finished, so the stopped state is made by hand. In the first round
        // source and target are the same path, and the file simply stays where the rename left it.
        // The path uses slashes because it goes straight to std::filesystem, where a backslash is
        // a plain character on POSIX.
        std::filesystem::rename(dir.path() / "Textures/sub/A.DDS", dir.path() / left);
        ASSERT_EQ(UndoLastRename(), OperationStatus::Completed);
        EXPECT_EQ(ModSnapshot(dir), before);
    }
}

// The folders that a rename's moves leave empty go, deepest first, and undo makes them again; a
// folder that keeps a file, or that a move goes into, stays, and so does the resource folder.
TEST_F(RenameFilesTest, FoldersLeftEmptyGoAndComeBackWithUndo) {
    dir.WriteFile("Textures/old/deep/a.dds", "a");
    dir.WriteFile("Textures/kept/b.dds", "b");
    dir.WriteFile("Textures/kept/stays.dds", "s");
    dir.WriteFile("Textures/c.dds", "c");
    // Three different fates: old\deep loses its single file and goes; old would be empty too, but
    // c.dds moves into it; kept loses b.dds and still holds stays.dds. Two of the targets also
    // show a new folder being made and a file arriving directly in Textures.
    dir.WriteFile("mod.cfg", "[Textures]\nold\\deep\\a.dds new\\a.dds\nkept\\b.dds b.dds\nc.dds old\\c.dds\n");
    const auto before = ModSnapshot(dir);

    ASSERT_EQ(PreviewRename("mod.cfg"), OperationStatus::Completed);
    std::vector<std::string> empties;
    for (const std::string& line : ui.lines)
        if (line.starts_with("EMPTY ")) empties.push_back(line);
    // The plan has to work with the state after all moves. Looking at old before c.dds has arrived
    // would list it here as well.
    EXPECT_EQ(empties, std::vector<std::string>{"EMPTY Textures\\old\\deep"});

    ASSERT_EQ(RenameFiles("mod.cfg"), OperationStatus::Completed);
    // The folder is asked for directly, because the listing below names files and would not show
    // an empty folder left behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Textures/old/deep"));
    EXPECT_EQ(FilesBelow(dir, "Textures"),
              (std::vector<std::string>{"b.dds", "kept/stays.dds", "new/a.dds", "old/c.dds"}));

    ASSERT_EQ(UndoLastRename(), OperationStatus::Completed);
    EXPECT_EQ(ModSnapshot(dir), before);
}

// The configuration may write new names with slashes, while meshes, plugins and the log have to
// receive backslashes. The expected bytes are built with backslashes throughout, so a slash passed
// on unchanged makes a comparison fail.
TEST_F(RenameFilesTest, NewNamesWithSlashesReachMeshesAndPluginsWithBackslashes) {
    dir.WriteFile("Textures\\a.dds", "a");
    dir.WriteFile("Textures\\sub\\c.dds", "c");
    WriteMesh("Meshes\\m.nif", {"a.dds", "sub\\c.dds"});
    WritePlugin("Plugins\\mod.esp",
                {NamedRecord("STAT", "m", "MODL", "m.nif"), NamedRecord("LTEX", "rock", "DATA", "a.dds")});
    // sub/c.dds is the file's own name; furn/m2.nif and new/b.dds are moves.
    dir.WriteFile("mod.cfg", "[Textures]\na.dds new/b.dds\nsub\\c.dds sub/c.dds\n[Meshes]\nm.nif furn/m2.nif\n");

    ASSERT_EQ(RenameFiles("mod.cfg"), OperationStatus::Completed);

    EXPECT_EQ(FilesBelow(dir, "Textures"), (std::vector<std::string>{"new/b.dds", "sub/c.dds"}));
    // sub\c.dds keeps its name: the mesh keeps its spelling of it.
    EXPECT_EQ(dir.ReadFile("Meshes\\furn\\m2.nif"), AsText(BuildNif({{"Textures\\new\\b.dds"}, {"sub\\c.dds"}})));
    EXPECT_EQ(dir.ReadFile("Plugins\\mod.esp"),
              AsText(NotedPlugin({NamedRecord("STAT", "m", "MODL", "furn\\m2.nif"),
                                  NamedRecord("LTEX", "rock", "DATA", "new\\b.dds")})));
    const std::string log = Log();
    EXPECT_NE(log.find(Crlf("Renaming texture files\n" + Renamed("a.dds", "new\\b.dds") + "\n")), std::string::npos)
        << log;
    // No log line contains a slash, so one search over the whole text covers the headings and the
    // names of every step at once.
    EXPECT_EQ(log.find('/'), std::string::npos) << log;

    // The moved files are still found as used: nothing is deleted.
    const auto renamed = ModSnapshot(dir);
    ui.lines.clear();
    // The deletion gets no configuration; it has to recognise the moved files from the names that
    // the rename wrote. If it did not, the comparison with the snapshot would show them gone.
    ASSERT_EQ(DeleteUnusedFiles(), OperationStatus::Completed);
    EXPECT_EQ(ModSnapshot(dir), renamed);
}

TEST_F(RenameFilesTest, ConfigurationWithErrorsChangesNothing) {
    dir.WriteFile("Textures\\a.dds", "a");
    WriteMesh("Meshes\\m.nif", {"a.dds"});
    WritePlugin("Plugins\\mod.esp", {NamedRecord("LTEX", "rock", "DATA", "a.dds")});
    // The third line has an old name but no new one. The first entry is valid, and it still must
    // not be carried out.
    dir.WriteFile("bad.cfg", "[Textures]\na.dds b.dds\nc.dds\n");
    const auto before = ModSnapshot(dir);

    EXPECT_EQ(RenameFiles("bad.cfg"), OperationStatus::Refused);

    EXPECT_EQ(ModSnapshot(dir), before);
    // This refusal comes before anything is logged, unlike the refusals of the pre-change check
    // below, which leave their message in the log. The user sees it in the list alone.
    EXPECT_EQ(Log(), "");
    EXPECT_FALSE(HasCurrentFile());
    // Asserted because the next check reads the second line. The first one belongs to the error in
    // the file; its wording is not checked here.
    ASSERT_EQ(ui.lines.size(), 2u);
    EXPECT_EQ(ui.lines[1], "Failed to load configuration file. Please, fix errors above.");
}

// A run that the pre-change check refuses: the setup, the configuration and the message.
struct Refusal {
    // Becomes the last part of the test's name, so each must be unique and consist of letters,
    // digits or underscores, as GoogleTest requires.
    const char* name;
    // Written after BASE_FILES, so a path listed in both replaces the base file. A path that
    // differs from a base file only in case needs a file system that keeps the two apart.
    std::vector<std::pair<std::string, std::string>> files;
    const char* config;
    // Has to follow "ERROR: " in the log and to open the message box.
    const char* message;
    const char* readOnly = nullptr;  // a file made read-only before the run
    const char* warning = nullptr;   // a list line that the walks give before the refusal
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same one as the
// type. Without it a failing case would be shown as raw bytes instead of by its name.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

// The bytes of a mesh that names the given textures, in that order. An empty list gives a mesh
// without textures, for cases where only its place or name matters.
std::string Mesh(std::vector<std::string> textures) {
    std::vector<NifTexture> blocks;
    for (auto& t : textures) blocks.push_back(NifTexture{t});
    return AsText(BuildNif(blocks));
}

// Takes five bytes off the end of a valid plugin. The header at the front stays whole, and the
// file ends inside the last record, short of the length that record declares.
std::string CutPlugin() {
    std::vector<std::uint8_t> bytes = BuildPlugin({NamedRecord("STAT", "x", "MODL", "x.nif")});
    bytes.resize(bytes.size() - 5);
    return AsText(bytes);
}

// The texture a.dds is named by a mesh and by a plugin, so the single entry "a.dds b.dds" needs
// one move and two rewrites. The read-only cases depend on this: they block a file that the run
// would have to write.
const std::vector<std::pair<std::string, std::string>> BASE_FILES = {
    {"Textures\\a.dds", "a"}, {"Meshes\\m.nif", Mesh({"a.dds"})},
    {"Plugins\\good.esp", AsText(BuildPlugin({NamedRecord("LTEX", "rock", "DATA", "a.dds")}))}};

// Some rows set up two obstacles to fix which one is reported: a taken target comes before a cut
// plugin, and a cut plugin before a read-only mesh. In LaterStepTargetExists the texture move
// alone would be possible, but the mesh target is taken, so the texture must not move either. In
// CompanionTargetExists the entry for m.nif takes xm.nif along to sub\xn.nif, where a file spelled
// XN.nif is in the way.
const Refusal REFUSALS[] = {
    {"TargetExists", {{"Textures\\b.dds", "b"}}, "[Textures]\na.dds b.dds\n",
     "Cannot rename Textures\\a.dds into Textures\\b.dds"},
    {"TargetExistsInOtherCase", {{"Textures\\B.DDS", "b"}}, "[Textures]\na.dds b.dds\n",
     "Cannot rename Textures\\a.dds into Textures\\b.dds"},
    // Two files that one entry names alike: neither moves without the other. The refusal names
    // first the one that the line spells, whichever the folder lists first.
    {"CaseTwinMoves", {{"Textures\\A.dds", "upper"}}, "[Textures]\na.dds b.dds\n",
     "Cannot rename Textures\\a.dds apart from its case twin Textures\\A.dds", nullptr,
     "WARNING! Textures\\A.dds and Textures\\a.dds differ only in case; the game loads only one of them"},
    {"CaseTwinSpelledAsListedFirstMoves", {{"Textures\\A.dds", "upper"}}, "[Textures]\nA.dds b.dds\n",
     "Cannot rename Textures\\A.dds apart from its case twin Textures\\a.dds", nullptr,
     "WARNING! Textures\\A.dds and Textures\\a.dds differ only in case; the game loads only one of them"},
    {"CaseTwinMeshMoves", {{"Meshes\\M.nif", Mesh({})}}, "[Meshes]\nm.nif n.nif\n",
     "Cannot rename Meshes\\m.nif apart from its case twin Meshes\\M.nif", nullptr,
     "WARNING! Meshes\\M.nif and Meshes\\m.nif differ only in case; the game loads only one of them"},
    {"TargetFolderIsAFile", {{"Textures\\x", "file"}}, "[Textures]\na.dds x\\b.dds\n",
     "Cannot rename Textures\\a.dds into Textures\\x\\b.dds"},
    {"TargetFolderWithSlashIsAFile", {{"Textures\\x", "file"}}, "[Textures]\na.dds x/b.dds\n",
     "Cannot rename Textures\\a.dds into Textures\\x\\b.dds"},
    {"LaterStepTargetExists", {{"Meshes\\n.nif", Mesh({})}}, "[Textures]\na.dds new\\b.dds\n[Meshes]\nm.nif n.nif\n",
     "Cannot rename Meshes\\m.nif into Meshes\\n.nif"},
    {"TargetCheckedBeforePlugins", {{"Textures\\b.dds", "b"}, {"Plugins\\z.esp", CutPlugin()}},
     "[Textures]\na.dds b.dds\n", "Cannot rename Textures\\a.dds into Textures\\b.dds"},
    {"UnreadablePlugin", {{"Plugins\\z.esp", CutPlugin()}}, "[Textures]\na.dds b.dds\n",
     "Invalid record in file z.esp"},
    {"PluginReadBeforeTheChecks", {{"Plugins\\z.esp", CutPlugin()}}, "[Textures]\na.dds b.dds\n",
     "Invalid record in file z.esp", "Meshes/m.nif"},
    {"PluginWithoutHeader",
     {{"Plugins\\z.esp", AsText(BuildRecords({NamedRecord("LTEX", "rock", "DATA", "a.dds")}))}},
     "[Textures]\na.dds b.dds\n", "Invalid HEDR field data length"},
    {"NoRoomForTheJournal", {{".zorvalith", "a file where the tool's folder belongs"}}, "[Textures]\na.dds b.dds\n",
     "The state folder .zorvalith is not a plain folder; remove it to go on"},
    {"ReadOnlyMeshToRewrite", {}, "[Textures]\na.dds b.dds\n", "Cannot open file Meshes\\m.nif", "Meshes/m.nif"},
    {"ReadOnlyPluginToUpdate", {}, "[Textures]\na.dds b.dds\n", "Cannot write file Plugins\\good.esp",
     "Plugins/good.esp"},
    {"CompanionEntryWithAnotherName", {{"Meshes\\xm.kf", Mesh({})}}, "[Meshes]\nm.nif n.nif\nxm.kf other.kf\n",
     "Cannot rename Meshes\\xm.kf apart from its mesh Meshes\\m.nif"},
    {"CompanionMovedWhileItsMeshStays", {{"Meshes\\xm.kf", Mesh({})}}, "[Meshes]\nxm.kf xn.kf\n",
     "Cannot rename Meshes\\xm.kf apart from its mesh Meshes\\m.nif"},
    {"CompanionEntryWhenItsMeshChangesExtension", {{"Meshes\\xm.kf", Mesh({})}},
     "[Meshes]\nm.nif n.bin\nxm.kf xn.kf\n", "Cannot rename Meshes\\xm.kf apart from its mesh Meshes\\m.nif"},
    {"CompanionBeforeItsMeshIsCheckedFirst", {{"Meshes\\m.kf", Mesh({})}, {"Meshes\\n.nif", Mesh({})}},
     "[Meshes]\nm.nif n.nif\nm.kf z.kf\n", "Cannot rename Meshes\\m.kf apart from its mesh Meshes\\m.nif"},
    {"CompanionTargetExists", {{"Meshes\\xm.nif", Mesh({})}, {"Meshes\\sub\\XN.nif", Mesh({})}},
     "[Meshes]\nm.nif sub\\n.nif\n", "Cannot rename Meshes\\xm.nif into Meshes\\sub\\xn.nif"},
};

class RenameRefusalTest : public ModFixture, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RenameRefusalTest, EndsTheRunBeforeAnyChange) {
    const Refusal& r = GetParam();
    // A row with Textures\A.dds next to the base file Textures\a.dds needs two files. Where the
    // file system ignores case, the second write would replace the first and leave no twin to
    // find, so the row is skipped. Identical paths are let through, since there the replacement is
    // intended.
    for (const auto& [path, bytes] : r.files)
        for (const auto& [basePath, baseBytes] : BASE_FILES)
            if (path != basePath && EqualNoCase(path, basePath) && test::FileSystemIgnoresCase())
                GTEST_SKIP() << "the file system ignores case: " << path << " and " << basePath << " are one file";
    for (const auto& [path, bytes] : BASE_FILES) dir.WriteFile(path, bytes);
    for (const auto& [path, bytes] : r.files) dir.WriteFile(path, bytes);
    dir.WriteFile("r.cfg", r.config);
    // Giving only the owner's read right replaces all other rights of the file. It has to happen
    // after the last write to the file and before the snapshot, so that the snapshot shows the
    // state the run meets.
    if (r.readOnly != nullptr)
        std::filesystem::permissions(dir.path() / r.readOnly, std::filesystem::perms::owner_read);
    const auto before = ModSnapshot(dir);

    EXPECT_EQ(RenameFiles("r.cfg"), OperationStatus::Refused);

    EXPECT_EQ(ModSnapshot(dir), before);
    // The log holds the reader's line and the refusal block, nothing in between.
    const std::string log = Log();
    // Only the start is fixed here because the number of entries differs from row to row. The next
    // check joins the end of that line to the error, so anything logged between the two breaks the
    // match.
    EXPECT_TRUE(log.starts_with(Crlf("Loaded ")));
    EXPECT_NE(log.find(Crlf(" entries from r.cfg\n\n\nERROR: ") + r.message), std::string::npos) << log;
    EXPECT_TRUE(log.ends_with(Crlf(REFUSAL_TAIL))) << log;
    EXPECT_FALSE(HasCurrentFile());
    // The box names the log; the list has no line of the refusal.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.starts_with(r.message)) << ui.boxes[0].text;
    EXPECT_TRUE(ui.boxes[0].text.ends_with("\n\nDo not forget to check log file zorvalith.log")) << ui.boxes[0].text;
    // The list must stop after the scan: "Updating meshes..." would mean that the work had begun.
    // A row's warning is expected here and, by the log check above, not in the log; the warnings
    // about entries without a file, tested further down, go to both.
    std::vector<std::string> lines{"Scanning files..."};
    if (r.warning != nullptr) lines.emplace_back(r.warning);
    EXPECT_EQ(ui.lines, lines);
}

INSTANTIATE_TEST_SUITE_P(Checks, RenameRefusalTest, ::testing::ValuesIn(REFUSALS),
                         [](const auto& test) { return std::string(test.param.name); });

// Moves into folders that exist, in another spelling, behind a link or not at all: where each
// file lands, the folders the run makes (each once), or the refusal of a target that would leave
// the mod folder.
struct TargetFolderCase {
    const char* name;
    const char* config;  // the [Textures] entries for a.dds and c.dds
    // Real paths with the links already resolved, so a move through Textures\in is expected under
    // Icons. Left empty when a refusal is expected.
    std::vector<std::string> after;  // where a.dds and c.dds are afterwards, in that order
    const char* refusal = nullptr;
};

void PrintTo(const TargetFolderCase& c, std::ostream* out) { *out << c.name; }

// In FolderInAnotherSpelling both SUB and Sub have to lead to the existing folder sub, and only
// the part below it is new. The two link rows differ in where the link ends: below "in" a folder
// is made inside Icons, while below "out" the same kind of target would land outside the mod and
// is refused.
const TargetFolderCase TARGET_FOLDERS[] = {
    {"TwoMovesIntoOneNewFolder", "a.dds new\\b.dds\nc.dds new\\d.dds\n", {"Textures/new/b.dds", "Textures/new/d.dds"}},
    {"NewFoldersBelowNewFolders", "a.dds x\\y\\b.dds\nc.dds x\\d.dds\n", {"Textures/x/y/b.dds", "Textures/x/d.dds"}},
    {"FolderInAnotherSpelling", "a.dds SUB\\b.dds\nc.dds Sub\\new\\d.dds\n",
     {"Textures/sub/b.dds", "Textures/sub/new/d.dds"}},
    {"NewFolderBelowALinkInsideTheMod", "a.dds in\\new\\b.dds\nc.dds in\\d.dds\n", {"Icons/new/b.dds", "Icons/d.dds"}},
    {"NewFolderBelowALinkOutOfTheMod", "a.dds out\\new\\b.dds\n", {},
     "Cannot rename Textures\\a.dds into Textures\\out\\new\\b.dds"},
};

class RenameTargetFolderTest : public ModFixture, public ::testing::WithParamInterface<TargetFolderCase> {};

TEST_P(RenameTargetFolderTest, LandsWhereTheSystemResolvesTheTarget) {
    const TargetFolderCase& c = GetParam();
    namespace fs = std::filesystem;
    dir.WriteFile("Textures\\a.dds", "texture a");
    dir.WriteFile("Textures\\c.dds", "texture c");
    dir.WriteFile("Textures\\sub\\keep.dds", "keep");
    dir.WriteFile("Icons\\i.tga", "icon");
    const TempDir outside(false);
    std::error_code noLinks;
    // A relative link target counts from the folder that holds the link, so this leads from
    // Textures to the mod's own Icons. The second link is tried only when the first was made,
    // which keeps the first error for the skip message; a system may not let the user create
    // links.
    fs::create_directory_symlink("../Icons", dir.path() / "Textures" / "in", noLinks);
    if (!noLinks) fs::create_directory_symlink(outside.path(), dir.path() / "Textures" / "out", noLinks);
    if (noLinks) GTEST_SKIP() << "no links here: " << noLinks.message();
    dir.WriteFile("r.cfg", std::string("[Textures]\n") + c.config);
    const auto before = ModSnapshot(dir);

    // These rows have no landing places, so the return also keeps the checks below from indexing
    // an empty list.
    if (c.refusal != nullptr) {
        EXPECT_EQ(RenameFiles("r.cfg"), OperationStatus::Refused);
        EXPECT_EQ(ModSnapshot(dir), before);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_TRUE(ui.boxes[0].text.starts_with(c.refusal)) << ui.boxes[0].text;
        return;
    }
    ASSERT_EQ(RenameFiles("r.cfg"), OperationStatus::Completed) << (ui.boxes.empty() ? "" : ui.boxes[0].text);
    EXPECT_EQ(dir.ReadFile(c.after[0]), "texture a");
    EXPECT_EQ(dir.ReadFile(c.after[1]), "texture c");
    EXPECT_EQ(dir.ReadFile("Textures\\sub\\keep.dds"), "keep");
    // No second folder of another spelling beside the one that was there.
    std::vector<std::string> textureFolders;
    // The links "in" and "out" count as directories because is_directory follows them; the second
    // condition leaves them out. What remains are the real folders, spelled as they are on disk.
    for (const auto& entry : fs::directory_iterator(dir.path() / "Textures"))
        if (entry.is_directory() && !entry.is_symlink()) textureFolders.push_back(entry.path().filename().string());
    std::sort(textureFolders.begin(), textureFolders.end());
    // Works out which folders may lie directly in Textures: sub, which was there before, and the
    // first folder of each landing place. "Textures/" has nine characters, so in
    // "Textures/x/y/b.dds" the search from 9 finds the slash at 10 and the part taken is "x".
    // Places under Icons add nothing.
    std::vector<std::string> expected{"sub"};
    for (const std::string& path : c.after)
        if (path.starts_with("Textures/") && path.find('/', 9) != std::string::npos)
            expected.push_back(path.substr(9, path.find('/', 9) - 9));
    std::sort(expected.begin(), expected.end());
    // unique drops only neighbours that are equal, so the list has to be sorted first. When both
    // files land below sub, the name stands there three times before this step.
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(textureFolders, expected);
}

INSTANTIATE_TEST_SUITE_P(Targets, RenameTargetFolderTest, ::testing::ValuesIn(TARGET_FOLDERS),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(RenameFilesTest, ReadOnlyFilesThatOnlyMoveOrStayDoNotStopTheRun) {
    for (const auto& [path, bytes] : BASE_FILES) dir.WriteFile(path, bytes);
    // Its texture c.dds has no entry, so this mesh moves without being rewritten. That sets it
    // apart from the refused case ReadOnlyMeshToRewrite, where the run needs to write into the
    // read-only file.
    dir.WriteFile("Meshes/other.nif", Mesh({"c.dds"}));
    dir.WriteFile("r.cfg", "[Textures]\na.dds b.dds\n[Meshes]\nother.nif moved.nif\n");
    std::filesystem::permissions(dir.path() / "Meshes/other.nif", std::filesystem::perms::owner_read);
    EXPECT_EQ(RenameFiles("r.cfg"), OperationStatus::Completed);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Meshes/moved.nif"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Textures/b.dds"));
}

TEST_F(RenameFilesTest, MissingConfigurationOrLogIsFatal) {
    // Without a user interface the message goes to the error stream, where EXPECT_EXIT looks for
    // it. The statement runs in a process of its own, so ending with code 1 does not end the test
    // program.
    SetUi(nullptr);
    EXPECT_EXIT(RenameFiles("none.cfg"), ::testing::ExitedWithCode(1), "^Cannot find configuration file none\\.cfg\n$");
    dir.WriteFile("mod.cfg", "[Textures]\n");
    // A folder takes the log's name, so no file can be created under it. The configuration written
    // above can be read, which lets the run get as far as the log.
    dir.MakeDir("zorvalith.log");
    EXPECT_EXIT(RenameFiles("mod.cfg"), ::testing::ExitedWithCode(1), "^Cannot create log file zorvalith\\.log\n$");
}

TEST_F(RenameFilesTest, RewritesARealPluginByTheMovedIconAndMesh) {
    ZV_REQUIRE_CORPUS("plugins/Ashlander Crafting.ESP");
    CopyCorpus("plugins/Ashlander Crafting.ESP", "Plugins/Ashlander Crafting.ESP");
    dir.WriteFile("Icons\\m\\misc_prongs00.tga", "icon");
    WriteMesh("Meshes\\m\\misc_prongs00.nif", {"m\\prongs.dds"});
    dir.WriteFile("mod.cfg", "[Icons]\nm\\misc_prongs00.tga m\\prongs.tga\n[Meshes]\nm\\misc_prongs00.nif m\\prongs.nif\n");

    ASSERT_EQ(RenameFiles("mod.cfg"), OperationStatus::Completed);

    EXPECT_EQ(FilesBelow(dir, "Icons"), (std::vector<std::string>{"m/prongs.tga"}));
    EXPECT_EQ(FilesBelow(dir, "Meshes"), (std::vector<std::string>{"m/prongs.nif"}));
    const std::string plugin = dir.ReadFile("Plugins\\Ashlander Crafting.ESP");
    // The explicit length 13 takes in the closing zero: twelve characters and the terminator. It
    // shows that the shorter name ends right there, without a remainder of the old one behind it.
    EXPECT_NE(plugin.find(std::string("m\\prongs.tga\0", 13)), std::string::npos);
    EXPECT_NE(plugin.find(std::string("m\\prongs.nif\0", 13)), std::string::npos);
    EXPECT_NE(plugin.find(PLUGIN_NOTE), std::string::npos);
    const std::string log = Log();
    EXPECT_NE(log.find("Updating plugin Ashlander Crafting.ESP\r\n"), std::string::npos);
    EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
    // Five records name the mesh (one as M\\...), four the icon; an icon named .dds stays.
    EXPECT_EQ(CountOf(log, "UPDATED  "), 9u);
    EXPECT_EQ(Cfg.entries[0].refCount + Cfg.entries[1].refCount, 9u);
    // The one place that still has the old name is the icon named with .dds, which the next line
    // looks for. The entry is for the .tga, and another extension is another name.
    EXPECT_EQ(CountOf(plugin, "misc_prongs00"), 1u);
    EXPECT_NE(plugin.find("m\\misc_prongs00.dds"), std::string::npos);
    // Each of the nine fields became seven bytes shorter, because "prongs" replaces
    // "misc_prongs00", 6 characters instead of 13. The sizes agree without any further term, so
    // the note takes no extra room in the file.
    EXPECT_EQ(plugin.size(), std::filesystem::file_size(CorpusFile("plugins/Ashlander Crafting.ESP")) - 9 * 7);
}

// A configuration made from the template with a few lines changed: the lines that keep their
// names rename, rewrite, count and warn about nothing, and only the files that name a changed
// resource are written.
TEST_F(RenameFilesTest, LinesThatKeepTheirNamesChangeNothing) {
    dir.WriteFile("Textures\\a.dds", "a");
    dir.WriteFile("Textures\\b.dds", "b");
    dir.WriteFile("Icons\\i.tga", "i");
    WriteMesh("Meshes\\m.nif", {"a.dds"});
    WriteMesh("Meshes\\n.nif", {"b.dds"});
    WritePlugin("Plugins\\one.esp", {NamedRecord("STAT", "m", "MODL", "m.nif"), NamedRecord("MISC", "cup", "ITEX", "i.tga")});
    WritePlugin("Plugins\\two.esp", {NamedRecord("STAT", "n", "MODL", "n.nif")});
    // Of the five lines only b.dds to c.dds is a change. It reaches n.nif, whose content is
    // rewritten while its name stays, so two.esp, which names that mesh, has nothing to update.
    dir.WriteFile("mod.cfg", "[Textures]\na.dds a.dds\nb.dds c.dds\n[Meshes]\nm.nif m.nif\nn.nif n.nif\n"
                             "[Icons]\ni.tga i.tga\n");
    const std::string m = dir.ReadFile("Meshes\\m.nif");
    const std::string one = dir.ReadFile("Plugins\\one.esp");

    ASSERT_EQ(RenameFiles("mod.cfg"), OperationStatus::Completed);

    EXPECT_EQ(dir.ReadFile("Meshes\\m.nif"), m);
    EXPECT_EQ(dir.ReadFile("Plugins\\one.esp"), one);  // no note: nothing in it changed
    EXPECT_EQ(dir.ReadFile("Meshes\\n.nif"), AsText(BuildNif({{"c.dds"}})));
    const std::string log = Log();
    EXPECT_EQ(log.find("Potential bug"), std::string::npos) << log;
    EXPECT_NE(log.find(Crlf("NIF File: Meshes\\m.nif\nSKIPPED  a.dds\n\n")), std::string::npos) << log;
    EXPECT_NE(log.find(Crlf("Updating plugin one.esp\n  No updates necessary\n")), std::string::npos) << log;
    EXPECT_NE(log.find(Crlf("Updating plugin two.esp\n  No updates necessary\n")), std::string::npos) << log;
    // one.esp names m.nif and i.tga, and m.nif names a.dds, yet their entries must count no
    // references: an entry that keeps its name takes no part in the rewriting.
    for (std::uint32_t i = 0; i < Cfg.count; ++i) {
        if (IsIdentityEntry(Cfg.entries[i])) {
            EXPECT_EQ(Cfg.entries[i].refCount, 0u) << Cfg.entries[i].originalName;
        }
    }
}

// Entries that match no file, in configuration line order: named in the list and the log right
// after the lists are built, also when the pre-change check then refuses.
TEST_F(RenameFilesTest, NamesEveryEntryThatMatchesNoFile) {
    dir.WriteFile("Textures\\a.dds", "a");
    dir.WriteFile("Meshes\\notes.nif", "plain text, not a mesh");
    dir.WriteFile("Textures\\taken.dds", "in the way");
    // Three lines warn and two do not. gone.dds keeps its name, so its absence does not matter;
    // A.DDS finds a.dds because case is ignored. GONE.TGA to gone.tga is a real change of case and
    // does warn. The section headings count as lines, which gives the numbers 2, 6 and 8.
    dir.WriteFile("mod.cfg", "[Textures]\nmistyped.dds x.dds\ngone.dds gone.dds\nA.DDS taken.dds\n"
                             "[Meshes]\nnotes.nif n.nif\n[Icons]\nGONE.TGA gone.tga\n");

    EXPECT_EQ(RenameFiles("mod.cfg"), OperationStatus::Refused);

    EXPECT_EQ(ui.lines, (std::vector<std::string>{"Scanning files...", "WARNING! No file mistyped.dds to rename (line 2)",
                                                  "WARNING! No file notes.nif to rename (line 6)",
                                                  "WARNING! No file GONE.TGA to rename (line 8)"}));
    // The refusal names the file as it is spelled on disk, a.dds, although the entry says A.DDS.
    EXPECT_EQ(Log(), Crlf("Loaded 5 entries from mod.cfg\n\n"
                          "WARNING! No file mistyped.dds to rename (line 2)\n"
                          "WARNING! No file notes.nif to rename (line 6)\n"
                          "WARNING! No file GONE.TGA to rename (line 8)\n"
                          "\nERROR: Cannot rename Textures\\a.dds into Textures\\taken.dds\n"
                          "\nOperation has been aborted.\nNothing has been changed.\n"));
}

}  // namespace
}  // namespace zv::test
