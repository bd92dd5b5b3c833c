// The four table commands through the command line program: what stdout and stderr carry and
// the exit codes (0 done, 1 fatal error, 2 refused).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mod_fixture.h"
#include "support/cli_runner.h"

namespace zv::test {
namespace {

class CliCommandsTest : public ModFixture {
protected:
    // Runs zorvalith-cli -C <mod folder> with the arguments, without a terminal on stdin.
    CliRun Run(const std::string& arguments) const {
        // The arguments are joined into one command line, so a caller has to quote whatever may
        // hold a blank, as is done here for the folder.
        return RunCli("-C \"" + dir.path().string() + "\" " + arguments, outputs.path());
    }

    // A second folder apart from the mod, so that what is put there does not show up among the
    // mod's files when they are compared.
    TempDir outputs{false};
};

// A mod with one unused texture: the plugin names the mesh, the mesh names one texture.
void WriteSmallMod(const CliCommandsTest& test, const TempDir& dir) {
    // The chain that keeps wood.dds in use runs from the plugin to chair.nif to the texture;
    // nothing names sky.dds.
    test.WriteMesh("Meshes\\chair.nif", {"wood.dds"});
    dir.WriteFile("Textures\\wood.dds", "t");
    dir.WriteFile("Textures\\sky.dds", "t");
    test.WritePlugin("Plugins\\mod.esp", {NamedRecord("STAT", "chair", "MODL", "chair.nif")});
}

TEST_F(CliCommandsTest, ConfigurationWithErrorsExitsTwoAndChangesNothing) {
    WriteSmallMod(*this, dir);
    dir.WriteFile("bad.cfg", "wood.dds new.dds\n");
    const auto before = ModSnapshot(dir);

    const CliRun run = Run("rename bad.cfg");

    EXPECT_EQ(run.exitCode, 2);
    // Errors in the configuration are list lines and go to stdout; stderr stays empty even though
    // the exit code is 2.
    EXPECT_EQ(run.out, "ERROR: Section has not been defined in the bad.cfg prior to line 1\n"
                       "Failed to load configuration file. Please, fix errors above.\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ModSnapshot(dir), before);
}

TEST_F(CliCommandsTest, PreChangeRefusalExitsTwoWithTheMessageOnStderr) {
    WriteSmallMod(*this, dir);
    // The new name belongs to a file that exists and that this configuration does not move away.
    dir.WriteFile("r.cfg", "[Textures]\nsky.dds wood.dds\n");
    const auto before = ModSnapshot(dir);

    const CliRun run = Run("rename r.cfg");

    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "Scanning files...\n");
    EXPECT_EQ(run.err, "zorvalith-cli: Cannot rename Textures\\sky.dds into Textures\\wood.dds\n\n"
                       "Do not forget to check log file zorvalith.log\n");
    // The run has written zorvalith.log by now, so the snapshots can be equal only because
    // ModSnapshot leaves the log out.
    EXPECT_EQ(ModSnapshot(dir), before);
    // A refusal before the first change closes the log with "Nothing has been changed." in place
    // of the warning about modified files.
    EXPECT_EQ(dir.ReadFile("zorvalith.log"), Crlf("Loaded 1 entries from r.cfg\n\n\nERROR: Cannot rename Textures\\sky.dds "
                                                  "into Textures\\wood.dds\n\nOperation has been aborted.\n"
                                                  "Nothing has been changed.\n"));
}

TEST_F(CliCommandsTest, FatalErrorExitsOneWithTheMessageOnStderr) {
    WriteSmallMod(*this, dir);

    const CliRun run = Run("report Textures");  // a folder, not a file that can be written

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "zorvalith-cli: Cannot create file Textures\n");
}

TEST_F(CliCommandsTest, KeepFileWithErrorsExitsTwoAndAFolderInItsPlaceOne) {
    WriteSmallMod(*this, dir);
    dir.WriteFile("zorvalith.keep", "Textures\\sky.dds\nTextures\\..\\x\n");
    // The mod's files, without the tool's own state (its lock).
    const auto modFiles = [this] {
        auto files = dir.Snapshot();
        std::erase_if(files, [](const auto& file) { return file.first.starts_with(".zorvalith"); });
        return files;
    };
    const auto before = modFiles();
    // Each of these commands reads the keep file and must stop before it acts: t.cfg, u.txt or a
    // missing sky.dds would show in the comparison.
    for (const char* arguments : {"template t.cfg", "report u.txt", "delete --yes"}) {
        SCOPED_TRACE(arguments);
        const CliRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "ERROR: Pattern Textures\\..\\x leaves the mod folder in the zorvalith.keep, line 2\n"
                           "Failed to load keep file. Please, fix errors above.\n");
        EXPECT_EQ(modFiles(), before);
    }
    // The file has to go first, since a folder cannot be made under a name that is taken.
    std::filesystem::remove(dir.path() / "zorvalith.keep");
    dir.MakeDir("zorvalith.keep");
    const CliRun run = Run("report u.txt");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "zorvalith-cli: zorvalith.keep is not a regular file\n");
}

TEST_F(CliCommandsTest, EachCommandRunsToItsEnd) {
    WriteSmallMod(*this, dir);
    dir.WriteFile("r.cfg", "[Textures]\nwood.dds sub\\oak.dds\n");
    struct Step {
        const char* arguments;
        const char* out;
    };
    // The steps share one mod and depend on their order. The rename moves wood.dds to sub\oak.dds
    // and rewrites the mesh, and the deletion after it must find the texture in use under its new
    // name, so that sky.dds alone goes.
    const Step steps[] = {
        {"template t.cfg", "Scanning files...\nScanning references...\nConfiguration file t.cfg has been created\n"},
        {"report u.txt", "Scanning files...\nChecking references...\nFound 1 file(s), not referenced by ESP/ESM files\n"
                         "Generating usage report...\nReport file u.txt has been created\n"},
        {"rename r.cfg", "Scanning files...\nUpdating meshes...\nUpdating plugins...\n"
                         "Renaming completed. Check zorvalith.log for results.\n"},
        {"delete --yes", "Deleting unused icons...\nDeleting unused meshes...\nDeleting unused textures...\n"
                         "--> deleted Textures\\sky.dds\nOperation completed. Check zorvalith.log for results.\n"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.arguments);
        const CliRun run = Run(step.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, step.out);
        EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(FilesBelow(dir, "Textures"), (std::vector<std::string>{"sub/oak.dds"}));
    // The mesh named plain wood.dds before; the rewritten name carries the Textures folder in
    // front.
    EXPECT_EQ(dir.ReadFile("Meshes\\chair.nif"), [] {
        const auto bytes = BuildNif({{"Textures\\sub\\oak.dds"}});
        return std::string(bytes.begin(), bytes.end());
    }());
}

TEST_F(CliCommandsTest, CheckExitsZeroWhenNothingIsMissingThreeWhenSomethingIsAndTwoWhenRefused) {
    WriteSmallMod(*this, dir);
    // Plays no part until the plugin names lamp.nif further down.
    outputs.WriteFile("data/Meshes/lamp.nif", "m");
    // The length is given because the bytes hold zeros: without it the string would end at the
    // first one and be empty.
    dir.WriteFile("broken.bsa", std::string("\0\1\0\0\x10\0\0\0\1\0\0\0", 12));  // one file, no directory
    // The first four bytes are read as the version, lowest byte first: "BSA " is 42 53 41 20 in
    // hex, which gives the 20415342 of the message.
    dir.WriteFile("other.bsa", "BSA archive of another version");
    std::string data = (outputs.path() / "data").string();
    data.insert(data.begin(), '\'');
    data.push_back('\'');
    struct Case {
        std::string arguments;
        int exitCode;
        std::string out;
        std::string err;
    };
    // The two references are the plugin's chair.nif and the mesh's wood.dds; the unused sky.dds is
    // none. In the third case one unreadable data folder is enough to refuse the run, although the
    // other one exists.
    const Case cases[] = {
        {"check", 0, "2 references checked, 0 missing\n", ""},
        {"check --data " + data, 0, "2 references checked, 0 missing\n", ""},
        {"check --data missing --data " + data, 2, "", "zorvalith-cli: Cannot read data folder missing\n"},
        {"check --archive broken.bsa", 2, "", "zorvalith-cli: BSA archive broken.bsa is damaged\n"},
        {"check --archive none.bsa", 2, "", "zorvalith-cli: Cannot open file none.bsa\n"},
        {"check --archive other.bsa", 2, "", "zorvalith-cli: Unsupported version 20415342 of the BSA file\n"},
        {"report --data x u.txt", 2, "", "zorvalith-cli: --data and --archive need --json\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CliRun run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }

    // The plugin now names a mesh that the mod lacks, which makes three references with one
    // missing and the exit code 3.
    WritePlugin("Plugins\\mod.esp", {NamedRecord("STAT", "chair", "MODL", "chair.nif"),
                                      NamedRecord("STAT", "lamp", "MODL", "lamp.nif")});
    CliRun run = Run("check");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, "MISSING  MESH     lamp.nif  <- Plugins\\mod.esp  STAT lamp\n3 references checked, 1 missing\n");
    // The same reference is satisfied by the lamp.nif in the data folder, so the code is 0 again.
    EXPECT_EQ(Run("check --data " + data).exitCode, 0);
    run = Run("check --json");
    EXPECT_EQ(run.exitCode, 3);
    // The JSON repeats the text line with its backslash escaped, so two backslashes stand in the
    // output and four in this literal.
    EXPECT_NE(run.out.find("\"line\": \"MISSING  MESH     lamp.nif  <- Plugins\\\\mod.esp  STAT lamp\""), std::string::npos)
        << run.out;
    EXPECT_TRUE(FilesBelow(dir, "Meshes") == std::vector<std::string>{"chair.nif"});  // nothing written
}

}  // namespace
}  // namespace zv::test
