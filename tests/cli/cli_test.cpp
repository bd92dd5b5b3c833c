// The command line as a user runs it: the real binary, its output streams and exit codes.

#include <gtest/gtest.h>
#include <filesystem>

#include "support/cli_runner.h"
#include "support/sample_mod.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using test::CliRun;
using test::TempDir;

// Runs the program in the test's folder, its streams through a scratch folder of its own.
CliRun RunCli(const std::string& args, const TempDir&) {
    const TempDir scratch(false);
    return test::RunCli(args, scratch.path());
}

TEST(Cli, StatusPrintsTheStartupLinesOfTheSampleMod) {
    TempDir dir;
    test::WriteSampleMod(dir.path() / "mod");
    const CliRun run = RunCli("-C mod status", dir);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "Zorvalith v1.05 by Lanterfold\n\nUsing " + (dir.path() / "mod").string() +
                           "\n\nFound 3 icon file(s)\nFound 6 texture file(s)\nFound 5 mesh file(s)\n"
                           "Found 1 ESP/ESM file(s)\n\n"
                           "Please READ documentation (zorvalith.txt) before running this program\n");
}

TEST(Cli, RefusesWithExitCodeTwo) {
    TempDir dir;
    dir.MakeDir("Textures");
    dir.MakeDir("Icons");
    dir.MakeDir("Plugins");
    struct Case {
        const char* args;
        const char* err;
    };
    for (const Case& c : {Case{"template out.cfg", "Cannot find all mandatory subfolders in the working directory\n"},
                          Case{"-C missing status", "Cannot change to directory missing\n"}}) {
        const CliRun run = RunCli(c.args, dir);
        EXPECT_EQ(run.exitCode, 2) << c.args;
        EXPECT_EQ(run.err, c.err) << c.args;
        EXPECT_EQ(run.out, "") << c.args;
    }
    EXPECT_EQ(RunCli("", dir).exitCode, 2);                // no command
    EXPECT_EQ(RunCli("template", dir).exitCode, 2);        // no FILE
    EXPECT_EQ(RunCli("status extra", dir).exitCode, 2);    // stray argument
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.cfg"));
}

TEST(Cli, TheConfigurationToRenameByMustExist) {
    TempDir dir;
    dir.MakeModFolders();
    dir.WriteFile("Textures/a.dds", "x");
    const CliRun run = RunCli("rename 'Missing\\r.cfg'", dir);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "Cannot find file Missing\\r.cfg\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "zorvalith.log"));
}

TEST(Cli, DeleteWithoutATerminalNeedsYes) {
    TempDir dir;
    dir.MakeModFolders();
    dir.WriteFile("Textures/unused.dds", "x");
    const CliRun run = RunCli("delete", dir);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "Not deleting without confirmation: pass --yes\n");
    EXPECT_EQ(dir.ReadFile("Textures/unused.dds"), "x");
}

TEST(SampleMod, TheCheckedInCopyIsWhatTheGeneratorWrites) {
    TempDir made;
    test::WriteSampleMod(made.path());
    TempDir checkedIn(false);
    std::filesystem::copy(std::filesystem::path(ZV_SOURCE_DIR) / "examples/sample-mod", checkedIn.path(),
                          std::filesystem::copy_options::recursive);
    EXPECT_EQ(made.Snapshot(), checkedIn.Snapshot())
        << "regenerate with: cmake --build <build> --target sample_mod";
}

}  // namespace
}  // namespace zv
