// A downloaded mod folder whose own state is hostile, through the command line program: the
// state folder, its lock, journal, backups or trash as links or pipes, and journals with valid
// checks that name places outside the mod, and pipes where a file is read by name. Each command
// refuses (or ends) with its message, never waits, and changes nothing inside the mod or outside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mod_fixture.h"
#include "operations/content_hash.h"
#include "platform/fs.h"
#include "support/cli_runner.h"
#include "support/process.h"
#include "support/special_files.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;

// A journal whose records carry valid checks.
std::string Journal(const std::vector<std::vector<std::string>>& records) {
    std::string text;
    for (const auto& fields : records) {
        std::string line;
        // The first field gets no tab because the line is still empty then. This relies on a
        // non-empty first field, which the record's tag is in these journals.
        for (const std::string& field : fields) line += (line.empty() ? "" : "\t") + field;
        text += line + "\t" + TextCheck(line) + "\n";
    }
    return text;
}

// Lets a case state the hash of contents it knows. The span only views the string's bytes, so the
// string must live until the hash is made, as an argument does here.
std::string HashOf(const std::string& bytes) {
    return HashBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())).Hex();
}

// One row of the table: how to spoil the small mod, the command to run on it, and how that command
// must end. The exit code comes last with a default, so that the refusals can leave it out.
struct HostileState {
    const char* name;
    // Makes the mod hostile; gets the mod folder and a folder outside it.
    std::function<void(const fs::path& mod, const fs::path& outside)> prepare;
    const char* arguments;
    // The test adds a line end before comparing, so this has to be the whole first line of stderr.
    // Lines after it are free.
    std::string err;  // how stderr begins
    int exitCode = 2;  // a refusal; a file read by name that cannot be opened is an error (1)
};

// GoogleTest finds this by the argument's type and prints the case's name instead of the bytes of
// the struct.
void PrintTo(const HostileState& c, std::ostream* os) { *os << c.name; }

// Follows the path of an entry that has to be a folder. The wording goes by what is expected
// there, not by what is found: a pipe at trash\2 gets this text too.
const std::string NOT_PLAIN_FOLDER = " is not a plain folder; remove it to go on";
const std::string NOT_PLAIN_FILE = " is not a plain file; remove it to go on";

// Binary mode keeps each line end as the single byte that was written, so the file holds just the
// bytes that checks and hashes were made from. The stream is a temporary and closes at the end of
// the statement, before the command runs.
void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Moves a folder of the mod outside it and leaves a link to it in its place.
void MoveOutAndLink(const fs::path& mod, const fs::path& outside, const char* folder) {
    // The folder has to leave first, since the link takes over its name. Its files stay reachable
    // through the link, so the mod still looks complete and only the link itself can be the reason
    // to refuse.
    fs::rename(mod / folder, outside / folder);
    Link(outside / folder, mod / folder);
}

// Follows the name of one of the mod's main folders. A link in that place ends the command.
const std::string LINKED_FOLDER = " is a link or not a plain folder; Zorvalith changes files only in the mod's own folders";

// These rows copy the message constants while the program starts up. Such objects are initialized
// in the order they stand in the file, so the constants must stay above the table.
const std::vector<HostileState> CASES = {
    {"PluginsLinkOutAtRename",
     [](const fs::path& mod, const fs::path& out) {
         // The renamed texture is named by the mesh and not by mod.esp. The linked Plugins folder
         // is refused all the same, even though this rename has no name to change in the plugin.
         MoveOutAndLink(mod, out, "Plugins");
         WriteText(mod / "r.cfg", "[Textures]\nwood.dds oak.dds\n");
     },
     "rename r.cfg", "zorvalith-cli: The folder Plugins" + LINKED_FOLDER},
    {"MeshesLinkOutAtRename",
     [](const fs::path& mod, const fs::path& out) {
         // Here the file to be moved lies behind the link itself: carrying out the rename would
         // move chair.nif within the folder outside.
         MoveOutAndLink(mod, out, "Meshes");
         WriteText(mod / "r.cfg", "[Meshes]\nchair.nif furniture\\chair.nif\n");
     },
     "rename r.cfg", "zorvalith-cli: The folder Meshes" + LINKED_FOLDER},
    {"TexturesLinkOutAtDelete",
     [](const fs::path& mod, const fs::path& out) { MoveOutAndLink(mod, out, "Textures"); }, "delete --yes",
     "zorvalith-cli: The folder Textures" + LINKED_FOLDER},
    {"BookArtLinksOutAtDelete",
     [](const fs::path& mod, const fs::path& out) {
         // The fixture makes no BookArt folder, so there is none to move out; the case creates one
         // outside and links to it.
         WriteText(out / "BookArt/page.dds", "theirs");
         Link(out / "BookArt", mod / "BookArt");
     },
     "delete --yes", "zorvalith-cli: The folder BookArt" + LINKED_FOLDER},
    {"TexturesLinkOutAtUndo",
     [](const fs::path& mod, const fs::path& out) {
         MoveOutAndLink(mod, out, "Textures");
         // The journal of a finished rename from oak.dds to wood.dds. The hash fits the wood.dds
         // that was moved out, so undo finds a believable record and has to stop because of the
         // link, not because of a mismatch.
         WriteText(mod / ".zorvalith/rename.journal",
                   Journal({{"JOURNAL", "1", "1"},
                            {"MOVE", "0", "Textures\\oak.dds", "Textures\\wood.dds", HashOf("wood")},
                            {"PLANNED"},
                            {"FINISHED"}}));
     },
     "undo", "zorvalith-cli: The folder Textures" + LINKED_FOLDER},

    {"StateFolderLinksOut", [](const fs::path& mod, const fs::path& out) { Link(out, mod / ".zorvalith"); },
     "delete --yes", "zorvalith-cli: The state folder .zorvalith" + NOT_PLAIN_FOLDER},
    {"StateFolderLinksOutForStatus", [](const fs::path& mod, const fs::path& out) { Link(out, mod / ".zorvalith"); },
     "status", "zorvalith-cli: The state folder .zorvalith" + NOT_PLAIN_FOLDER},
    {"BackupLinksUp",
     [](const fs::path& mod, const fs::path&) {
         fs::create_directory(mod / ".zorvalith");
         // A relative link is resolved from the folder it lies in: from .zorvalith, one step up is
         // the mod and two steps up is the folder that holds the mod.
         Link("../..", mod / ".zorvalith/backup");
         WriteText(mod / "r.cfg", "[Textures]\nwood.dds oak.dds\n");
     },
     "rename r.cfg", "zorvalith-cli: The state folder .zorvalith\\backup" + NOT_PLAIN_FOLDER},
    {"BackupLinksOutAtUndo",
     [](const fs::path& mod, const fs::path& out) {
         fs::create_directory(mod / ".zorvalith");
         Link(out, mod / ".zorvalith/backup");
         // The journal is complete but lists no change. The refusal therefore has to come from the
         // backup folder itself, not from a file that undo wanted to fetch there.
         WriteText(mod / ".zorvalith/rename.journal", Journal({{"JOURNAL", "1", "1"}, {"PLANNED"}, {"FINISHED"}}));
     },
     "undo", "zorvalith-cli: The state folder .zorvalith\\backup" + NOT_PLAIN_FOLDER},
    {"ABackupLinksOut",
     [](const fs::path& mod, const fs::path& out) {
         // The backup folder is a real one and just its entry 0 is a link. There is no journal,
         // yet undo has to name the entry, so the entries are looked at even with nothing to take
         // back.
         fs::create_directories(mod / ".zorvalith/backup");
         WriteText(out / "secret.esp", "theirs");
         Link(out / "secret.esp", mod / ".zorvalith/backup/0");
     },
     "undo", "zorvalith-cli: The state folder .zorvalith\\backup\\0" + NOT_PLAIN_FILE},
    {"JournalLinksOut",
     [](const fs::path& mod, const fs::path& out) {
         fs::create_directory(mod / ".zorvalith");
         WriteText(out / "notes.txt", "keep me");
         // The file behind the link is no journal. The expected message speaks of the link and not
         // of damage, so the kind of file has to be judged before its text.
         Link(out / "notes.txt", mod / ".zorvalith/rename.journal");
     },
     "undo", "zorvalith-cli: The state folder .zorvalith\\rename.journal" + NOT_PLAIN_FILE},
    {"JournalIsAPipe",
     [](const fs::path& mod, const fs::path&) {
         fs::create_directory(mod / ".zorvalith");
         // Opening a pipe for reading in the usual way waits until something opens it for writing.
         // Undo has to see what kind of file this is first, or the test would hang.
         Pipe(mod / ".zorvalith/rename.journal");
     },
     "undo", "zorvalith-cli: The state folder .zorvalith\\rename.journal" + NOT_PLAIN_FILE},
    {"LockIsAPipe",
     [](const fs::path& mod, const fs::path&) {
         fs::create_directory(mod / ".zorvalith");
         // A report moves and deletes nothing, but it has to refuse a lock of the wrong kind as
         // well.
         Pipe(mod / ".zorvalith/lock");
     },
     "report u.txt", "zorvalith-cli: The state folder .zorvalith\\lock" + NOT_PLAIN_FILE},
    {"TrashLinksOut",
     [](const fs::path& mod, const fs::path& out) {
         fs::create_directory(mod / ".zorvalith");
         Link(out, mod / ".zorvalith/trash");
     },
     "delete --yes", "zorvalith-cli: The state folder .zorvalith\\trash" + NOT_PLAIN_FOLDER},
    {"ADeletesTrashLinksOut",
     [](const fs::path& mod, const fs::path& out) {
         fs::create_directories(mod / ".zorvalith/trash");
         // One level deeper than the case before: trash is a real folder and its numbered
         // subfolder is the link.
         Link(out, mod / ".zorvalith/trash/1");
     },
     "delete --yes", "zorvalith-cli: The state folder .zorvalith\\trash\\1" + NOT_PLAIN_FOLDER},
    {"ADeletesTrashLinksOutAtUndo",
     [](const fs::path& mod, const fs::path& out) {
         // The same folder as for the deletion, now met by undo. With no journal written, the link
         // alone has to bring the refusal.
         fs::create_directories(mod / ".zorvalith/trash");
         Link(out, mod / ".zorvalith/trash/1");
     },
     "undo", "zorvalith-cli: The state folder .zorvalith\\trash\\1" + NOT_PLAIN_FOLDER},
    {"ADeletesTrashIsAPipe",
     [](const fs::path& mod, const fs::path&) {
         fs::create_directories(mod / ".zorvalith/trash");
         // A numbered entry in the trash has to be a folder, so a pipe gets the folder message and
         // not the file one.
         Pipe(mod / ".zorvalith/trash/2");
     },
     "delete --yes", "zorvalith-cli: The state folder .zorvalith\\trash\\2" + NOT_PLAIN_FOLDER},
    {"ATrashEntryLinksOut",
     [](const fs::path& mod, const fs::path& out) {
         // The file outside has the same bytes as the deleted sky.dds, so the hash in the DELETE
         // record fits. Without a look at the entry itself, nothing would tell it from the real
         // trashed file.
         WriteText(out / "secret.dds", "unused");
         // Together with the trash entry this gives the state after a deletion: the file is gone
         // from Textures and stands under trash\1 with the same relative path. TRASH 1 and
         // Textures\sky.dds lead to .zorvalith\trash\1\Textures\sky.dds, the path in the message.
         fs::remove(mod / "Textures/sky.dds");
         fs::create_directories(mod / ".zorvalith/trash/1/Textures");
         Link(out / "secret.dds", mod / ".zorvalith/trash/1/Textures/sky.dds");
         WriteText(mod / ".zorvalith/rename.journal",
                   Journal({{"JOURNAL", "1", "1"},
                            {"TRASH", "1"},
                            {"DELETE", "0", "Textures\\sky.dds", HashOf("unused")},
                            {"FINISHED"}}));
     },
     "undo", "zorvalith-cli: The state folder .zorvalith\\trash\\1\\Textures\\sky.dds" + NOT_PLAIN_FILE},
    {"JournalMovesAFileOut",
     [](const fs::path& mod, const fs::path&) {
         // A MOVE record holds the old path and then the new one, and undo goes from new to old.
         // Here that would carry wood.dds out of the mod. The record's check is valid and the hash
         // fits, so only the path can give it away.
         WriteText(mod / ".zorvalith/rename.journal",
                   Journal({{"JOURNAL", "1", "1"},
                            {"MOVE", "0", "..\\outside\\stolen.dds", "Textures\\wood.dds", HashOf("wood")},
                            {"PLANNED"},
                            {"FINISHED"}}));
     },
     "undo",
     "zorvalith-cli: The rename journal is damaged at line 2: the path ..\\outside\\stolen.dds leaves the mod "
     "folder; nothing has been changed"},
    {"JournalRestoresOverAFileOutside",
     [](const fs::path& mod, const fs::path&) {
         fs::create_directories(mod / ".zorvalith/backup");
         WriteText(mod / ".zorvalith/rename.journal",
                   Journal({{"JOURNAL", "1", "1"},
                            {"REWRITE", "0", "/etc/hostname", "0", HashOf("x")},
                            {"PLANNED"},
                            {"FINISHED"}}));
     },
     "undo",
     "zorvalith-cli: The rename journal is damaged at line 2: the path /etc/hostname leaves the mod folder; "
     "nothing has been changed"},
    {"JournalTakesAFileInThroughALink",
     [](const fs::path& mod, const fs::path& out) {
         // Neither path climbs or is absolute, so their text looks harmless. Undo would move
         // shared\theirs.dds to mine.dds and so take a file from outside; this shows only when the
         // link is followed, hence a message other than that of a damaged journal.
         WriteText(out / "shared/theirs.dds", "theirs");
         Link(out / "shared", mod / "Textures/shared");
         WriteText(mod / ".zorvalith/rename.journal",
                   Journal({{"JOURNAL", "1", "1"},
                            {"MOVE", "0", "Textures\\mine.dds", "Textures\\shared\\theirs.dds", HashOf("theirs")},
                            {"PLANNED"},
                            {"FINISHED"}}));
     },
     "undo", "zorvalith-cli: Cannot take the rename back: Textures\\shared\\theirs.dds leads outside the mod folder"},
    {"JournalEmptied",
     [](const fs::path& mod, const fs::path&) { WriteText(mod / ".zorvalith/rename.journal", ""); }, "undo",
     "zorvalith-cli: The rename journal is damaged at line 1: the journal is empty; nothing has been changed"},
    {"KeepFileIsAPipe", [](const fs::path& mod, const fs::path&) { Pipe(mod / "zorvalith.keep"); }, "delete --yes",
     "zorvalith-cli: zorvalith.keep is not a regular file", 1},
    {"ConfigurationIsAPipe", [](const fs::path& mod, const fs::path&) { Pipe(mod / "r.cfg"); }, "rename r.cfg",
     "zorvalith-cli: r.cfg is not a regular file", 1},
    {"ReportIntoAPipeNoOneReads", [](const fs::path& mod, const fs::path&) { Pipe(mod / "u.txt"); }, "report u.txt",
     "zorvalith-cli: Cannot create file u.txt", 1},
    {"ArchiveIsAPipe", [](const fs::path& mod, const fs::path&) { Pipe(mod / "a.bsa"); }, "check --archive a.bsa",
     "zorvalith-cli: a.bsa is not a regular file"},
    {"ArchiveToListIsAPipe", [](const fs::path& mod, const fs::path&) { Pipe(mod / "a.bsa"); }, "list a.bsa",
     "zorvalith-cli: a.bsa is not a regular file", 1},
    {"ArchiveToVerifyIsAPipe", [](const fs::path& mod, const fs::path&) { Pipe(mod / "a.bsa"); }, "verify a.bsa",
     "zorvalith-cli: a.bsa is not a regular file", 1},
    {"ArchiveToExtractIsAPipe", [](const fs::path& mod, const fs::path&) { Pipe(mod / "a.bsa"); }, "extract a.bsa",
     "zorvalith-cli: a.bsa is not a regular file", 1},
    {"ReportedArchiveIsAPipe", [](const fs::path& mod, const fs::path&) { Pipe(mod / "a.bsa"); },
     "report u.json --json --archive a.bsa", "zorvalith-cli: a.bsa is not a regular file"},
    {"ArchiveLinksToAPipe",
     [](const fs::path& mod, const fs::path& out) {
         // The entry in the mod is a link to a file, not a pipe. The command has to judge what the
         // link leads to, or it would wait on the pipe behind it.
         Pipe(out / "a.bsa");
         Link(out / "a.bsa", mod / "a.bsa");
     },
     "check --archive a.bsa", "zorvalith-cli: a.bsa is not a regular file"},
};

// Also serves the TEST_F tests below, which use the same small mod but have no parameter, so
// GetParam cannot be called in them.
class HostileModState : public ModFixture, public ::testing::WithParamInterface<HostileState> {
protected:
    HostileModState() {
        // A chain in which each file but one is used: the plugin names chair.nif and the mesh
        // names wood.dds. Nothing names sky.dds, so a deletion has something to delete and a
        // rename of wood.dds has a mesh to rewrite. A refusal thus holds back real work.
        WriteMesh("Meshes\\chair.nif", {"wood.dds"});
        dir.WriteFile("Textures\\wood.dds", "wood");
        dir.WriteFile("Textures\\sky.dds", "unused");
        WritePlugin("Plugins\\mod.esp", {NamedRecord("STAT", "chair", "MODL", "chair.nif")});
    }

    // The links lead here, and its contents are compared before and after the command.
    TempDir outside{false};
    // Handed to RunCli as its folder. It is apart from the mod and from outside, so whatever is
    // left in it cannot disturb either comparison.
    TempDir scratch{false};
};

TEST_P(HostileModState, RefusesAndChangesNothingInsideOrOutside) {
    const HostileState& c = GetParam();
    // Not every system lets a test make links or pipes. CannotMake then skips the case; another
    // exception still fails it.
    try {
        c.prepare(dir.path(), outside.path());
    } catch (const CannotMake& cannot) {
        GTEST_SKIP() << cannot.what;
    }
    // Taken after the preparation, so that the hostile entries belong to the state that has to
    // stay as it is.
    auto before = ModSnapshot(dir);
    const auto outsideBefore = outside.Snapshot();

    // The quotes keep a folder path with spaces in one argument. With -C, plain names such as
    // r.cfg or a.bsa are meant within the mod folder, where the cases put them.
    const CliRun run = RunCli("-C \"" + dir.path().string() + "\" " + c.arguments, scratch.path());

    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    // The added line end keeps a longer message with the same beginning from passing.
    EXPECT_TRUE(run.err.starts_with(c.err + "\n")) << run.err;
    EXPECT_EQ(outside.Snapshot(), outsideBefore);
    EXPECT_EQ(ModSnapshot(dir), before);
}

// The case names become part of the test names, so they have to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, HostileModState, ::testing::ValuesIn(CASES),
                         [](const auto& param) { return std::string(param.param.name); });

// An extraction into a mod folder takes the folder's lock as the mod commands do, and refuses an
// interrupted rename there: it never writes beside a rename or into a half-renamed mod.
TEST_F(HostileModState, ExtractIntoAModTakesItsLockAndRefusesAnInterruptedRename) {
    // The archive lies in a folder of its own, so it does not appear in the mod's snapshots. Its
    // path is a full one because -C would place a short name in the mod.
    TempDir archiveDir(false);
    const std::string archive = (archiveDir.path() / "a.bsa").string();
    ASSERT_EQ(RunCli("-C \"" + dir.path().string() + "\" bsa \"" + archive + "\"", scratch.path()).exitCode, 0);
    // Textures is emptied and made again before the snapshot, so that files an extraction puts
    // back there would show as a difference.
    fs::remove_all(dir.path() / "Textures");
    fs::create_directory(dir.path() / "Textures");
    const auto before = ModSnapshot(dir);
    const std::string extract = "-C \"" + dir.path().string() + "\" extract \"" + archive + "\"";
    {
        // The lock lives only in this block. It has to be gone before the next extraction, which
        // is meant to stop at the journal and not at the lock.
        platform::FolderLock lock;
        ASSERT_EQ(lock.Acquire((dir.path() / ".zorvalith").string()), platform::FolderLock::State::Held);
        const CliRun busy = RunCli(extract, scratch.path());
        EXPECT_EQ(busy.exitCode, 2);
        EXPECT_EQ(busy.err, "zorvalith-cli: Another Zorvalith command is running in this folder\n");
        EXPECT_EQ(ModSnapshot(dir), before);
    }
    // Only the opening record, with neither PLANNED nor FINISHED after it: a rename that began and
    // did not end.
    WriteText(dir.path() / ".zorvalith/rename.journal", Journal({{"JOURNAL", "1", "1"}}));
    const CliRun interrupted = RunCli(extract, scratch.path());
    EXPECT_EQ(interrupted.exitCode, 2);
    EXPECT_TRUE(interrupted.err.starts_with("zorvalith-cli: An interrupted rename was found.")) << interrupted.err;
    auto after = ModSnapshot(dir);
    // The journal was written after the first snapshot, so the state folder is left out here; the
    // rest of the mod has to be equal.
    std::erase_if(after, [](const auto& f) { return f.first.starts_with(".zorvalith"); });
    EXPECT_EQ(after, before);
}

// A game's data folder with a link loop, a pipe and a backslash name: check walks it without
// following the loop or waiting on the pipe, and neither counts as a file.
TEST_F(HostileModState, CheckWalksADataFolderWithoutLoopsOrPipes) {
    // The space in the name also tests that the quoted path arrives as one argument.
    const fs::path data = outside.path() / "Data Files";
    WriteText(data / "Textures/wood.dds", "game");
    try {
        // The link leads to the folder it lies in, so a walk that followed it would go through
        // loop\loop\loop without end.
        Link(".", data / "Textures/loop");
        Pipe(data / "Textures/rain.dds");
    } catch (const CannotMake& cannot) {
        GTEST_SKIP() << cannot.what;
    }
    WriteMesh("Meshes\\lamp.nif", {"rain.dds"});  // no file but the pipe has its name
    // Warnings show the data folder as the system writes it and the part below it with
    // backslashes.
    const std::string shown = data.string() + "\\Textures\\";
    const CliRun run = RunCli("-C \"" + dir.path().string() + "\" check --data \"" + data.string() + "\"", scratch.path());
    // The pipe does not count as rain.dds, so the lamp's texture is missing and the exit code is
    // 3. The chair's wood.dds is there and adds nothing, which is why the document below lists one
    // missing file.
    EXPECT_EQ(run.exitCode, 3) << run.out << run.err;
    EXPECT_NE(run.out.find("MISSING  TEXTURE  rain.dds  <- Meshes\\lamp.nif\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("WARNING! Skipped " + shown + "loop - it is a link to a folder\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("WARNING! Skipped " + shown + "rain.dds - it is not a regular file\n"), std::string::npos)
        << run.out;

    // As a document the output is that document alone, the warnings inside it.
    const CliRun document =
        RunCli("-C \"" + dir.path().string() + "\" check --json --data \"" + data.string() + "\"", scratch.path());
    EXPECT_EQ(document.exitCode, 3) << document.err;
    // With exceptions turned off, a failed parse gives a discarded value. Text before or after the
    // document also makes the parse fail, so this proves that no plain warning line was printed
    // beside it.
    const nlohmann::json parsed = nlohmann::json::parse(document.out, nullptr, false);
    // An ASSERT, because the members read below do not exist in a discarded value.
    ASSERT_FALSE(parsed.is_discarded()) << document.out;
    EXPECT_EQ(parsed["missing"].size(), 1u);
    // Arrays are equal only with the same entries in the same order, so the loop has to come
    // before the pipe and no further warning may appear.
    EXPECT_EQ(parsed["warnings"], nlohmann::json::array({"WARNING! Skipped " + shown + "loop - it is a link to a folder",
                                                         "WARNING! Skipped " + shown + "rain.dds - it is not a regular file"}))
        << document.out;
}

}  // namespace
}  // namespace zv::test
