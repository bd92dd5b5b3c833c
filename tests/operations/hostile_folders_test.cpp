// Mod folders as they come from downloads and shared setups, through the command line program:
// links to folders and loops, names with a backslash, pipes, a log that is a link, temporary
// files left by an interrupted run, and a second command started while one runs. Each case
// checks that no file outside the mod and no used file inside it changes, and the exit code and
// the lines printed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "mod_fixture.h"
#include "platform/fs.h"
#include "support/cli_runner.h"
#include "support/process.h"
#include "support/special_files.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;

// The files that the small mod uses: nothing may change them.
const std::vector<std::string> USED_FILES = {"Meshes/chair.nif", "Textures/wood.dds", "Textures/furn/ring.tga",
                                             "Plugins/mod.esp"};

struct HostileCase {
    const char* name;
    // Makes the folder hostile; gets the mod folder and a folder outside it.
    std::function<void(const fs::path& mod, const fs::path& outside)> prepare;
    const char* arguments;
    int exitCode;
    std::string out;  // stdout, whole
    std::string err;  // stderr, whole
    // Names below the mod folder that must be gone afterwards, or be a regular file.
    std::vector<std::string> replaced = {};
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

const std::string DELETE_START = "Deleting unused icons...\nDeleting unused meshes...\nDeleting unused textures...\n";
const std::string DELETE_END = "--> deleted Textures\\sky.dds\nOperation completed. Check zorvalith.log for results.\n";

// The deletion's stdout with the warnings of the Meshes walks (two of them) and the Textures walk.
std::string DeleteOut(const std::string& meshWarnings, const std::string& textureWarnings) {
    return "Deleting unused icons...\nDeleting unused meshes...\n" + meshWarnings + "Deleting unused textures...\n" +
           meshWarnings + textureWarnings + DELETE_END;
}

const std::vector<HostileCase> CASES = {
    {"LinkToTheModFolder", [](const fs::path& mod, const fs::path&) { Link("..", mod / "Textures/up"); },
     "delete --yes", 0, DeleteOut("", "WARNING! Skipped Textures\\up - it is a link to a folder\n"), ""},
    {"LinkToAFolderOutside",
     [](const fs::path& mod, const fs::path& outside) {
         fs::create_directories(outside / "shared");
         std::ofstream(outside / "shared/old.dds") << "shared";
         Link(outside / "shared", mod / "Textures/shared");
     },
     "delete --yes", 0, DeleteOut("", "WARNING! Skipped Textures\\shared - it is a link to a folder\n"), ""},
    {"LinkLoopInMeshes", [](const fs::path& mod, const fs::path&) { Link(".", mod / "Meshes/loop"); },
     "delete --yes", 0, DeleteOut("WARNING! Skipped Meshes\\loop - it is a link to a folder\n", ""), ""},
    {"NameWithABackslash",
     [](const fs::path& mod, const fs::path&) {
         if (fs::path("furn\\ring.tga").has_parent_path()) throw CannotMake{"a backslash separates folders here"};
         std::ofstream(mod / "Textures/furn\\ring.tga") << "other";
     },
     "delete --yes", 0, DeleteOut("", "WARNING! Skipped Textures\\furn\\ring.tga - its name holds a backslash\n"), ""},
    {"PipesInMeshesAndPlugins",
     [](const fs::path& mod, const fs::path&) {
         Pipe(mod / "Meshes/pipe.nif");
         Pipe(mod / "Plugins/pipe.esp");
     },
     "report u.txt", 0,
     "Scanning files...\nWARNING! Skipped Meshes\\pipe.nif - it is not a regular file\n"
     "WARNING! Skipped Plugins\\pipe.esp - it is not a regular file\nChecking references...\n"
     "Found 1 file(s), not referenced by ESP/ESM files\nGenerating usage report...\nReport file u.txt has been created\n",
     ""},
    {"DanglingLinkInPlugins", [](const fs::path& mod, const fs::path&) { Link("gone.esp", mod / "Plugins/old.esp"); },
     "delete --yes", 0, "WARNING! Skipped Plugins\\old.esp - it is not a regular file\n" + DELETE_START + DELETE_END, ""},
    {"LogIsALinkToAFileOutside",
     [](const fs::path& mod, const fs::path& outside) {
         std::ofstream(outside / "notes.txt") << "keep me";
         Link(outside / "notes.txt", mod / "zorvalith.log");
     },
     "delete --yes", 0, DELETE_START + DELETE_END, "", {"zorvalith.log"}},
    {"RenameIntoALinkToAFolderOutside",
     [](const fs::path& mod, const fs::path& outside) {
         fs::create_directories(outside / "shared");
         Link(outside / "shared", mod / "Textures/shared");
         std::ofstream(mod / "r.cfg") << "[Textures]\nwood.dds shared\\wood.dds\n";
     },
     "rename r.cfg", 2, "Scanning files...\nWARNING! Skipped Textures\\shared - it is a link to a folder\n",
     "zorvalith-cli: Cannot rename Textures\\wood.dds into Textures\\shared\\wood.dds\n\nDo not forget to check log file zorvalith.log\n"},
    {"LeftoverTemporaryFiles",
     [](const fs::path& mod, const fs::path&) {
         fs::copy_file(mod / "Plugins/mod.esp", mod / "Plugins/.mod.esp.zvtmp1-0");
         std::ofstream(mod / "Plugins/mod.esp.zvtmp1-3") << "cut";
         std::ofstream(mod / ".zorvalith.log.zvtmp1-2") << "old log";
     },
     "delete --yes", 0,
     "Removed leftover temporary file .zorvalith.log.zvtmp1-2\n"
     "Removed leftover temporary file Plugins\\.mod.esp.zvtmp1-0\n"
     "Removed leftover temporary file Plugins\\mod.esp.zvtmp1-3\n" + DELETE_START + DELETE_END,
     "", {"Plugins/.mod.esp.zvtmp1-0", "Plugins/mod.esp.zvtmp1-3", ".zorvalith.log.zvtmp1-2"}},
};

class HostileFolder : public ModFixture, public ::testing::WithParamInterface<HostileCase> {
protected:
    HostileFolder() {
        WriteMesh("Meshes\\chair.nif", {"wood.dds", "furn\\ring.tga"});
        dir.WriteFile("Textures\\wood.dds", "wood");
        dir.WriteFile("Textures\\furn\\ring.tga", "ring");
        dir.WriteFile("Textures\\sky.dds", "unused");
        WritePlugin("Plugins\\mod.esp", {NamedRecord("STAT", "chair", "MODL", "chair.nif")});
    }

    CliRun Run(const std::string& arguments) const {
        return RunCli("-C \"" + dir.path().string() + "\" " + arguments, scratch.path());
    }

    TempDir outside{false};
    TempDir scratch{false};
};

TEST_P(HostileFolder, TouchesNothingOutsideTheModAndNoUsedFile) {
    const HostileCase& c = GetParam();
    try {
        c.prepare(dir.path(), outside.path());
    } catch (const CannotMake& cannot) {
        GTEST_SKIP() << cannot.what;
    }
    std::vector<std::string> used;
    for (const std::string& file : USED_FILES) used.push_back(dir.ReadFile(file));
    const auto outsideBefore = outside.Snapshot();

    const CliRun run = Run(c.arguments);

    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(outside.Snapshot(), outsideBefore);
    for (std::size_t i = 0; i < USED_FILES.size(); ++i) EXPECT_EQ(dir.ReadFile(USED_FILES[i]), used[i]) << USED_FILES[i];
    for (const std::string& name : c.replaced) {
        const fs::path path = dir.path() / name;
        EXPECT_TRUE(!fs::is_symlink(path) && (!fs::exists(path) || fs::is_regular_file(path))) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFolder, ::testing::ValuesIn(CASES),
                         [](const auto& param) { return std::string(param.param.name); });

// Two processes on one folder: while one holds the folder's lock, a command of the other refuses
// at once and changes nothing; the start-up lines need no lock.
using FolderLockTest = ModFixture;

TEST_F(FolderLockTest, ASecondCommandRefusesWhileOneRuns) {
    WriteMesh("Meshes\\chair.nif", {"wood.dds"});
    dir.WriteFile("Textures\\sky.dds", "unused");
    const auto before = ModSnapshot(dir);
    TempDir scratch(false);
    platform::FolderLock lock;
    ASSERT_EQ(lock.Acquire(), platform::FolderLock::State::Held);

    const CliRun refused = RunCli("-C \"" + dir.path().string() + "\" delete --yes", scratch.path());
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "zorvalith-cli: Another Zorvalith command is running in this folder\n");
    EXPECT_EQ(ModSnapshot(dir), before);
    EXPECT_EQ(RunCli("-C \"" + dir.path().string() + "\" status", scratch.path()).exitCode, 0);

    lock.Release();
    const CliRun after = RunCli("-C \"" + dir.path().string() + "\" delete --yes", scratch.path());
    EXPECT_EQ(after.exitCode, 0) << after.err;
    EXPECT_FALSE(fs::exists(dir.path() / "Textures/sky.dds"));
}

struct UnwritableCase {
    const char* name;
    const char* folder;  // made unwritable
    const char* error;   // the message of the step that would fail
};

void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

class UnwritableFolderTest : public ModFixture, public ::testing::WithParamInterface<UnwritableCase> {};

// The rename refuses before any change when a folder it would change cannot be changed: the
// folder of a moved file, a target folder, the folder of a rewritten mesh or plugin.
TEST_P(UnwritableFolderTest, RefusesBeforeAnyChangeWithTheSystemsReason) {
    const UnwritableCase& c = GetParam();
    WriteMesh("Meshes\\f\\chair.nif", {"furn\\ring.tga"});
    dir.WriteFile("Textures\\furn\\ring.tga", "ring");
    dir.WriteFile("Textures\\new\\keep.dds", "keep");
    WritePlugin("Plugins\\mod.esp", {NamedRecord("STAT", "chair", "MODL", "f\\chair.nif")});
    dir.WriteFile("r.cfg", "[Textures]\nfurn\\ring.tga new\\ring.tga\n[Meshes]\nf\\chair.nif f\\seat.nif\n");
    const auto before = ModSnapshot(dir);
    TempDir scratch(false);
    const UnwritableFolder unwritable(dir.path() / c.folder);
    if (unwritable.reason().empty()) GTEST_SKIP() << "this system cannot make the folder unwritable here";

    const CliRun run = RunCli("-C \"" + dir.path().string() + "\" rename r.cfg", scratch.path());

    // A refusal before any change.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "zorvalith-cli: " + std::string(c.error) + "\n\nDo not forget to check log file zorvalith.log\n");
    EXPECT_NE(Log().find(Crlf("\nERROR: " + std::string(c.error) + "\nReason: " + unwritable.reason() +
                              "\n\nOperation has been aborted.\nNothing has been changed.\n")),
              std::string::npos)
        << Log();
    EXPECT_EQ(ModSnapshot(dir), before);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UnwritableFolderTest,
    ::testing::Values(
        UnwritableCase{"FolderOfAMovedFile", "Textures/furn", "Cannot rename Textures\\furn\\ring.tga into Textures\\new\\ring.tga"},
        UnwritableCase{"TargetFolder", "Textures/new", "Cannot rename Textures\\furn\\ring.tga into Textures\\new\\ring.tga"},
        UnwritableCase{"FolderOfARewrittenMesh", "Meshes/f", "Cannot open file Meshes\\f\\chair.nif"},
        UnwritableCase{"PluginFolder", "Plugins", "Cannot write file Plugins\\mod.esp"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zv::test
