// The command line as a user runs it: the real binary, its output streams and exit codes.

#include <gtest/gtest.h>
#include <filesystem>

#include "app/commands.h"
#include "support/cli_runner.h"
#include "support/sample_mod.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using test::CliRun;
using test::TempDir;

// Runs the program in the test's folder, its streams through a scratch folder of its own.
CliRun RunCli(const std::string& args, const TempDir&) {
    // The argument false keeps the scratch folder from becoming the current one, so the program
    // still starts in the test's folder. The unnamed parameter is not read; it makes each caller
    // own a TempDir, whose construction sets that folder.
    const TempDir scratch(false);
    return test::RunCli(args, scratch.path());
}

TEST(Cli, StatusPrintsTheStartupLinesOfTheSampleMod) {
    TempDir dir;
    test::WriteSampleMod(dir.path() / "mod");
    // The folder is given relative to the test's folder, while the expected "Using" line has its
    // full path.
    const CliRun run = RunCli("-C mod status", dir);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "Zorvalith v1.05 by Lanterfold\n\nUsing " + (dir.path() / "mod").string() +
                           "\n\nFound 3 icon file(s)\nFound 9 texture file(s)\nFound 9 mesh file(s)\n"
                           "Found 1 ESP/ESM file(s)\n\n"
                           "Please READ documentation (zorvalith.txt) before running this program\n");
}

TEST(Cli, RefusesWithExitCodeTwo) {
    TempDir dir;
    // Meshes is the one mandatory folder left out, so the message has to name exactly that one.
    dir.MakeDir("Textures");
    dir.MakeDir("Icons");
    dir.MakeDir("Plugins");
    struct Case {
        const char* args;
        std::string err;
    };
    // Put together at run time because it contains the path of the temporary folder. Each of the
    // two lines carries the program's name.
    const std::string missing = "zorvalith-cli: Cannot find all mandatory subfolders in the working directory\n"
                                "zorvalith-cli: " + dir.path().string() +
                                " has no Meshes; run it in a mod folder or name one with -C DIR\n";
    for (const Case& c : {Case{"template out.cfg", missing},
                          Case{"-C missing status", "zorvalith-cli: Cannot change to directory missing\n"}}) {
        const CliRun run = RunCli(c.args, dir);
        EXPECT_EQ(run.exitCode, 2) << c.args;
        EXPECT_EQ(run.err, c.err) << c.args;
        // Refusals go to stderr alone, so a script that reads stdout gets nothing.
        EXPECT_EQ(run.out, "") << c.args;
    }
    EXPECT_EQ(RunCli("", dir).exitCode, 2);                // no command
    EXPECT_EQ(RunCli("template", dir).exitCode, 2);        // no FILE
    EXPECT_EQ(RunCli("status extra", dir).exitCode, 2);    // stray argument
    // The refused template command must not have created its output file.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.cfg"));
}

// What the program answers about itself and to a command it does not have, in any folder.
struct MannersCase {
    // Joined to the program's name as one string, so several arguments are separated by blanks.
    const char* args;
    int exitCode;
    const char* out;  // the whole of stdout
    const char* err;  // the whole of stderr
};

// Each row of the table below becomes a test of its own, so one failing row does not hide the
// others.
class CliManners : public ::testing::TestWithParam<MannersCase> {};

TEST_P(CliManners, AnswerWithTheirOutputAndExitCode) {
    const MannersCase c = GetParam();
    TempDir dir;
    // The folder is empty, so none of these answers may depend on the mod's subfolders being
    // there.
    const CliRun run = RunCli(c.args, dir);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
}

// ZV_VERSION has to be a string literal, since it is joined to its neighbours at compile time.
// frobnicate resembles no command and gets no suggestion, while Status, which differs only in its
// capital, is unknown but gets one. The "--" ends the options, so the word after it is taken as
// the command.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliManners,
    ::testing::Values(MannersCase{"--version", 0, "zorvalith-cli " ZV_VERSION "\n", ""},
                      MannersCase{"-V", 0, "zorvalith-cli " ZV_VERSION "\n", ""},
                      MannersCase{"frobnicate", 2, "", "zorvalith-cli: Unknown command frobnicate; run zorvalith-cli --help\n"},
                      MannersCase{"-C . frobnicate FILE", 2, "",
                                  "zorvalith-cli: Unknown command frobnicate; run zorvalith-cli --help\n"},
                      // A word close to a command's name suggests it.
                      MannersCase{"-- Status", 2, "",
                                  "zorvalith-cli: Unknown command Status (did you mean status?); run zorvalith-cli --help\n"},
                      MannersCase{"renam x.cfg", 2, "",
                                  "zorvalith-cli: Unknown command renam (did you mean rename?); run zorvalith-cli --help\n"},
                      MannersCase{"lst a.bsa", 2, "",
                                  "zorvalith-cli: Unknown command lst (did you mean list?); run zorvalith-cli --help\n"},
                      // The parser's own errors carry the program's name too.
                      MannersCase{"template", 2, "",
                                  "zorvalith-cli: FILE is required\nRun with --help for more information.\n"}));

TEST(Cli, HelpNamesTheFolderOptionAndEveryExitCode) {
    TempDir dir;
    const CliRun run = RunCli("--help", dir);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("-C DIR "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("-V,--version"), std::string::npos) << run.out;
    const std::size_t codes = run.out.find("Exit codes:\n");
    // Fatal, because the searches below start at this position.
    ASSERT_NE(codes, std::string::npos) << run.out;
    // Each text starts with a line break, so the code must stand at the start of its line. The
    // search begins at the heading, whose own line break serves the first code.
    for (const char* line : {"\n  0  the command ran to its end\n", "\n  1  fatal error",
                             "\n  2  the command did not run or refused", "\n  3  the command ran and found problems"})
        EXPECT_NE(run.out.find(line, codes), std::string::npos) << line;
}

// Each command's help says what its file is, shows one example and leaves the exit codes to the
// program's help; an option that takes one value shows no "...".
TEST(Cli, EachCommandsHelpNamesItsFileAndAnExampleAndPointsToTheExitCodes) {
    TempDir dir;
    // status is added by hand; the other names come from the table. The null check further down
    // allows for a name that has no entry there.
    std::vector<std::string> names{"status"};
    for (const Command& command : Commands())
        if (command.cliName != nullptr) names.emplace_back(command.cliName);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const CliRun run = RunCli(name + " --help", dir);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.out.find("\nExample:\n  zorvalith-cli "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(name + " "), std::string::npos) << run.out;
        EXPECT_TRUE(run.out.ends_with("\nExit codes: see zorvalith-cli --help\n")) << run.out;
        // The table of exit codes belongs to the program's help; a copy in a command's help would
        // have to be kept in step with it.
        EXPECT_EQ(run.out.find("  0  the command ran"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("TEXT"), std::string::npos) << run.out;
        const Command* command = FindCommand(name);
        // A command that takes no file has no help text for one, so there is nothing to look for.
        if (command != nullptr && command->fileHelp != nullptr) {
            EXPECT_NE(run.out.find(command->fileHelp), std::string::npos) << run.out;
        }
    }
    for (const char* single : {"--to DIR ", "--against DIR "}) {
        // The third character tells the two options apart: "--to" has a 't' there and belongs to
        // extract, "--against" has an 'a' and belongs to verify.
        const CliRun run = RunCli(std::string(single[2] == 't' ? "extract" : "verify") + " --help", dir);
        const std::size_t at = run.out.find(single);
        // Must be fatal: adding the option's length to npos would wrap round to a small index, and
        // the next line would look at unrelated text.
        ASSERT_NE(at, std::string::npos) << run.out;
        EXPECT_NE(run.out.substr(at + std::string(single).size(), 3), "...") << run.out;
    }
    // The file's help says whether it is read or written.
    EXPECT_STREQ(FindCommand("rename")->fileHelp, "the edited configuration to read");
    EXPECT_STREQ(FindCommand("template")->fileHelp, "the configuration to write (replaced when it exists)");
}

TEST(Cli, AnOptionWithOneValueTakesTheLastGiven) {
    TempDir dir;
    // An archive of the header alone: version 0x100 and no files. The length is passed because the
    // literal starts with a zero byte, at which a plain conversion to a string would stop.
    dir.WriteFile("empty.bsa", std::string("\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12));
    // Giving --to twice must not be refused as an error of the command line.
    const CliRun run = RunCli("extract empty.bsa --to first --to second", dir);
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

// status prints its lines whatever is missing, and exits 2 unless all four subfolders are there.
TEST(Cli, StatusWithAMissingSubfolderExitsTwoAfterItsLines) {
    TempDir dir;
    dir.MakeDir("Textures");
    dir.MakeDir("Icons");
    dir.MakeDir("Plugins");
    dir.WriteFile("Textures/a.dds", "x");
    const CliRun run = RunCli("status", dir);
    EXPECT_EQ(run.exitCode, 2);
    // The missing folder is reported among the ordinary lines on stdout, so stderr stays empty and
    // only the exit code tells a script.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "Zorvalith v1.05 by Lanterfold\n\nUsing " + dir.path().string() +
                           "\n\nFound 0 icon file(s)\nFound 1 texture file(s)\nERROR: Cannot find subfolder Meshes\n"
                           "Found 0 ESP/ESM file(s)\n\n"
                           "Please READ documentation (zorvalith.txt) before running this program\n");
    // A folder with none of the four subfolders. It is created just before the run because the
    // program works in the current folder, not in the one passed to RunCli.
    const TempDir empty;
    EXPECT_EQ(RunCli("status", empty).exitCode, 2);
}

TEST(Cli, TheConfigurationToRenameByMustExist) {
    TempDir dir;
    // With all the folders present, the missing configuration is the only reason left to refuse.
    dir.MakeModFolders();
    dir.WriteFile("Textures/a.dds", "x");
    // The single quotes carry the backslash through to the program, which repeats the name as it
    // was typed.
    const CliRun run = RunCli("rename 'Missing\\r.cfg'", dir);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "zorvalith-cli: Cannot find file Missing\\r.cfg\n");
    EXPECT_EQ(run.out, "");
    // The refusal comes before the log is created, so a mistyped name leaves no trace in the mod's
    // folder.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "zorvalith.log"));
}

TEST(Cli, DeleteWithoutATerminalNeedsYes) {
    TempDir dir;
    dir.MakeModFolders();
    // There has to be a file to delete, otherwise the command could end without asking for
    // confirmation.
    dir.WriteFile("Textures/unused.dds", "x");
    const CliRun run = RunCli("delete", dir);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "zorvalith-cli: Not deleting without confirmation: pass --yes\n");
    EXPECT_EQ(dir.ReadFile("Textures/unused.dds"), "x");
}

// The user guide that the banner names and the manual page describe every button's command,
// by the button's text and the command line's name.
TEST(Documentation, TheUserGuideAndTheManualPageDescribeEveryButton) {
    const std::string guide = test::ReadBytes(std::filesystem::path(ZV_SOURCE_DIR) / "docs/zorvalith.txt");
    const std::string manual = test::ReadBytes(std::filesystem::path(ZV_SOURCE_DIR) / "docs/zorvalith-cli.1");
    // The loop relies on the button ids being consecutive from IDC_TEMPLATE to IDC_BSA and on each
    // having an entry with a command line name, since neither pointer is checked. A button added
    // after IDC_BSA needs the upper bound moved.
    for (std::uint16_t id = IDC_TEMPLATE; id <= IDC_BSA; ++id) {
        const Command& command = *FindCommand(id);
        EXPECT_NE(guide.find(command.buttonText), std::string::npos) << command.buttonText;
        EXPECT_NE(guide.find(std::string("zorvalith-cli ") + command.cliName), std::string::npos) << command.cliName;
        // In the manual's source .BR sets words in bold and roman by turns, .BI in bold and
        // italic. A command that asks for confirmation is looked up under the first, the others
        // under the second, and the leading line break demands that the macro starts its line.
        EXPECT_NE(manual.find(std::string("\n.B") + (command.ask == CommandAsk::Confirm ? "R " : "I ") +
                              command.cliName),
                  std::string::npos)
            << command.cliName;
    }
}

// What a user needs to find in the guide and both manual pages: the files the game finds by
// name, the menu bar's undo, and every exit code with its meaning.
TEST(Documentation, TheGuideAndTheManualPagesExplainTheKeptFilesAndEveryExitCode) {
    const std::filesystem::path docs = std::filesystem::path(ZV_SOURCE_DIR) / "docs";
    for (const char* name : {"zorvalith.txt", "zorvalith.1", "zorvalith-cli.1"}) {
        SCOPED_TRACE(name);
        const std::string text = test::ReadBytes(docs / name);
        for (const char* topic : {"zorvalith.keep", "companions", "IMG SRC", "sample"})
            EXPECT_NE(text.find(topic), std::string::npos) << topic;
    }
    for (const char* name : {"zorvalith.txt", "zorvalith.1"}) {
        SCOPED_TRACE(name);
        const std::string text = test::ReadBytes(docs / name);
        EXPECT_NE(text.find("Undo last change"), std::string::npos);
        // The menu's wording is "change"; a page that also spoke of undoing a rename would name an
        // entry under a second label.
        EXPECT_EQ(text.find("Undo last rename"), std::string::npos);
    }
    // The guide's and the command line manual's exit codes: 2 and 3 with every reason.
    for (const char* name : {"zorvalith.txt", "zorvalith-cli.1"}) {
        SCOPED_TRACE(name);
        // Lines broken anywhere: every run of white space read as one blank.
        std::string text;
        // A phrase broken over two lines, such as "nothing" and an indented "to pack", becomes
        // "nothing to pack" and can be found as one piece. Only the first blank of a run is kept.
        for (const char c : test::ReadBytes(docs / name)) {
            const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
            if (!blank) text += c;
            else if (text.empty() || text.back() != ' ') text += ' ';
        }
        for (const char* reason : {"configuration with errors", "nothing to pack", "another command running",
                                   "interrupted rename", "names that no file holds", "files that differ"})
            EXPECT_NE(text.find(reason), std::string::npos) << reason;
    }
}

TEST(SampleMod, CheckFindsItsMissingTextureAndMeshUnlessTheGameDataHoldsThem) {
    TempDir dir;
    test::WriteSampleMod(dir.path() / "mod");
    CliRun run = RunCli("-C mod check", dir);
    // Exit code 3 stands for a run that reached its end and found problems, so stderr stays empty.
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "MISSING  TEXTURE  stone\\slate.dds  <- Meshes\\sample\\table.nif\n"
                       "MISSING  MESH     sample\\lamp.nif  <- Plugins\\Sample Furniture.esp  STAT sample_lamp\n"
                       "20 references checked, 2 missing\n");

    // The folders and files are spelled with other capitals than the references (Stone/Slate.dds
    // for stone\slate.dds), so this also checks that the lookup ignores case.
    dir.WriteFile("game/textures/Stone/Slate.dds", "t");
    dir.WriteFile("game/meshes/sample/lamp.nif", "m");
    // "../game" counts from the mod folder, because -C has already changed to it; it leads to the
    // game folder beside mod. The 20 references are the same as before, now with none missing.
    run = RunCli("-C mod check --data ../game", dir);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "20 references checked, 0 missing\n");
}

TEST(SampleMod, TheCheckedInCopyIsWhatTheGeneratorWrites) {
    TempDir made;
    test::WriteSampleMod(made.path());
    // Not made the current folder; it is used only through its path and Snapshot().
    TempDir checkedIn(false);
    // The checked-in sample is copied into a TempDir so that the same Snapshot() describes both
    // trees. A change to the generator without regenerating the sample fails here.
    std::filesystem::copy(std::filesystem::path(ZV_SOURCE_DIR) / "examples/sample-mod", checkedIn.path(),
                          std::filesystem::copy_options::recursive);
    EXPECT_EQ(made.Snapshot(), checkedIn.Snapshot())
        << "regenerate with: cmake --build <build> --target sample_mod";
}

}  // namespace
}  // namespace zv
