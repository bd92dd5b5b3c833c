// "zorvalith-cli bsa FILE" as a user runs it: the sample mod packed and validated, and the exit
// codes of a refused run (2) and of a fatal error (1).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bsa/bsa_file_entry.h"
#include "bsa/bsa_layout.h"
#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
namespace fs = std::filesystem;

// Runs the bsa command through the command-line runner on a temporary mod folder and checks the
// exit code, both output streams, the archive and the log. The success test works out the expected
// names by walking the copied sample mod and compares them with the names decoded from the
// archive. The failure test takes one folder through two refusals and then a fatal collision; the
// order matters, because each step relies on the files left by the one before.
class BsaCli : public ::testing::Test {
protected:
    // Runs zorvalith-cli -C <mod folder> with the arguments.
    test::CliRun Run(const std::string& arguments) const {
        // The quotes keep a temporary path with spaces in one argument. The runner gets a second
        // folder of its own, apart from the mod folder whose contents the tests check.
        return test::RunCli("-C \"" + dir.path().string() + "\" " + arguments, outputs.path());
    }

    test::TempDir dir{false};
    test::TempDir outputs{false};
};

// The lower-cased paths of every file below the three packed folders, sorted.
std::vector<std::string> PackedNames(const fs::path& root) {
    std::vector<std::string> names;
    // All three folders have to exist, since the iterator throws on a missing one. Dot files are
    // not left out here although packing skips them, so one in the sample mod would make the lists
    // differ.
    for (const char* folder : {"Icons", "Textures", "Meshes"})
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file()) continue;
            std::string name = fs::relative(entry.path(), root).generic_string();
            std::replace(name.begin(), name.end(), '/', '\\');
            BsaFileEntry lower;
            lower.SetName(name);
            names.push_back(lower.name);
        }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(BsaCli, PacksTheSampleModIntoAnArchiveThatValidates) {
    fs::copy(fs::path(ZV_SOURCE_DIR) / "examples/sample-mod", dir.path(), fs::copy_options::recursive);
    const test::CliRun run = Run("bsa out.bsa");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_THAT(run.out, StartsWith("Creating BSA archive out.bsa:\n\nAdding icons\\"));
    EXPECT_THAT(run.out, HasSubstr("\n\nValidating BSA archive...\nOperation completed. Check zorvalith.log for results\n"));

    const std::string bytes = dir.ReadFile("out.bsa");
    const std::vector<std::uint8_t> image(bytes.begin(), bytes.end());
    BsaHeader header;
    std::vector<BsaFileEntry> entries;
    ASSERT_EQ(DecodeArchive(image, header, entries).status, BsaReadStatus::Valid);
    std::vector<std::string> names;
    std::uint64_t dataSize = 0;
    for (const BsaFileEntry& e : entries) {
        names.push_back(e.name);
        dataSize += e.size;
    }
    // The directory need not be in name order, so both sides are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, PackedNames(dir.path()));
    // The sum leaves no room for gaps or trailing bytes: 12 bytes, the directory, then the
    // payloads end to end.
    EXPECT_EQ(bytes.size(), 12 + header.DirectorySize() + dataSize);
    const std::string log = dir.ReadFile("zorvalith.log");
    EXPECT_THAT(log, HasSubstr("\r\nValidating created archive\r\n\r\nArchive content:\r\n"));
    for (const std::string& name : names) EXPECT_THAT(log, HasSubstr("  " + name + "\r\n"));
}

TEST_F(BsaCli, RefusedRunsExitTwoAndFatalErrorsOne) {
    dir.MakeModFolders();
    struct Case {
        const char* arguments;
        int exitCode;
        const char* out;
        const char* err;
        bool keepsLog;  // refused before the log is opened
    };
    const Case refused[] = {
        {"bsa Textures/out.bsa", 2, "", "zorvalith-cli: BSA archive cannot be created inside the Icons, Textures or Meshes folder\n", true},
        {"bsa out.bsa", 2, "Creating BSA archive out.bsa:\n", "zorvalith-cli: BSA archive cannot be create - no resource files found\n",
         false},
    };
    // Written once, before the loop, so the case that keeps the log has to come before the one
    // that empties it.
    dir.WriteFile("zorvalith.log", "the previous run's log");
    for (const Case& c : refused) {
        SCOPED_TRACE(c.arguments);
        const test::CliRun run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(fs::exists(dir.path() / "out.bsa"));
        EXPECT_FALSE(fs::exists(dir.path() / "Textures/out.bsa"));
        EXPECT_EQ(dir.ReadFile("zorvalith.log"), c.keepsLog ? "the previous run's log" : "");
    }

    // Until now the mod folders held no files, which the second refusal needed. The message is
    // matched only up to "meshes\", so either file may be named first.
    dir.WriteFile("Meshes/wallrock_tile_001_big.nif", "1");
    dir.WriteFile("Meshes/rockwall_tile_001_big.nif", "2");
    const test::CliRun run = Run("bsa out.bsa");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("Hash map collision between meshes\\"));
    EXPECT_THAT(run.err, HasSubstr("Do not forget to check log file zorvalith.log\n"));
    EXPECT_FALSE(fs::exists(dir.path() / "out.bsa"));
}

}  // namespace
}  // namespace zv
