// Plain folders and files: links and pipes are never followed or waited on, entries are removed
// as themselves, a backup is put in place only as a plain file; temporary files of runs that no
// longer run are found and removed, those of running ones kept.

#include "platform/plain_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/fs.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zv::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

constexpr const char* NO_LINKS = "this system makes no symbolic links or named pipes in folders";

// Gives false instead of throwing where links cannot be made, so a test can skip or leave out the
// part that needs them. The target comes first, as in std::filesystem.
bool Link(const fs::path& target, const fs::path& link) {
    std::error_code failed;
    fs::create_symlink(target, link, failed);
    return !failed;
}

TEST(PlainFolder, RefusesALinkAndWhatIsNoFolder) {
    TempDir dir;
    TempDir outside(false);
    dir.WriteFile("file", "x");
    PlainFolder folder;
    // The second argument says whether a missing folder may be made: "missing" with false is
    // reported as Missing, while "made" with true further down is created and opened.
    EXPECT_EQ(folder.Open("missing", false), PlainResult::Missing);
    // Leave to create does not help when the name is already taken by a file: it is neither
    // replaced nor opened.
    EXPECT_EQ(folder.Open("file", true), PlainResult::NotPlain);
    if (!Link(outside.path(), dir.path() / "link")) GTEST_SKIP() << NO_LINKS;
    EXPECT_EQ(folder.Open("link", true), PlainResult::NotPlain);
    EXPECT_EQ(LookAtPlain("link"), PlainKind::Other);
    EXPECT_EQ(folder.Open("made", true), PlainResult::Opened);
    EXPECT_TRUE(fs::is_directory(dir.path() / "made"));
    // Had the link been followed with leave to create, something could have turned up in its
    // target.
    EXPECT_TRUE(fs::is_empty(outside.path()));
}

TEST(PlainFolder, OpensOnlyPlainFilesAndNeverWaitsOnAPipe) {
    TempDir dir;
    TempDir outside(false);
    dir.WriteFile("state/plain", "bytes");
    outside.WriteFile("theirs", "theirs");
    PlainFolder state;
    ASSERT_EQ(state.Open("state", false), PlainResult::Opened);
    // Starts as Failed so that the first check cannot pass on a value the call did not set.
    PlainResult result = PlainResult::Failed;
    FileHandle plain(state.OpenFile("plain", "rb", result));
    EXPECT_EQ(result, PlainResult::Opened);
    EXPECT_TRUE(plain);
    EXPECT_EQ(state.OpenFile("none", "rb", result), nullptr);
    EXPECT_EQ(result, PlainResult::Missing);
    // The pipe is attempted after the link worked, so one skip message covers both.
    if (!Link(outside.path() / "theirs", dir.path() / "state/link") || !test::MakePipe(dir.path() / "state/pipe"))
        GTEST_SKIP() << NO_LINKS;
    for (const char* name : {"link", "pipe"})
        for (const char* mode : {"rb", "ab", "wb"}) {
            // Nobody holds the other end of the pipe, so a plain blocking open would hang the test
            // here instead of failing it.
            EXPECT_EQ(state.OpenFile(name, mode, result), nullptr) << name << " " << mode;
            EXPECT_EQ(result, PlainResult::NotPlain) << name << " " << mode;
        }
    EXPECT_EQ(test::ReadBytes(outside.path() / "theirs"), "theirs");  // "wb" emptied nothing
    // A second name of a file elsewhere is read, never written.
    std::error_code noHardLinks;
    fs::create_hard_link(outside.path() / "theirs", dir.path() / "state/second", noHardLinks);
    // Without hard links the remaining checks have nothing to work on; what was checked above
    // still counts.
    if (noHardLinks) return;
    FileHandle read(state.OpenFile("second", "rb", result));
    EXPECT_TRUE(read);
    // Appending through the second name would change the file outside, since both names share one
    // content. Reading cannot do that, so "rb" is let through.
    EXPECT_EQ(state.OpenFile("second", "ab", result), nullptr);
    EXPECT_EQ(result, PlainResult::NotPlain);
    EXPECT_EQ(test::ReadBytes(outside.path() / "theirs"), "theirs");
}

TEST(PlainFolder, RemovesALinkItselfAndMovesOutOnlyAPlainFile) {
    TempDir dir;
    TempDir outside(false);
    outside.WriteFile("theirs", "theirs");
    dir.WriteFile("state/backup", "original");
    dir.WriteFile("Plugins/mod.esp", "rewritten");
    PlainFolder state;
    ASSERT_EQ(state.Open("state", false), PlainResult::Opened);
    if (!Link(outside.path() / "theirs", dir.path() / "state/link")) GTEST_SKIP() << NO_LINKS;
    // The refusal must come before the target is touched: the rewritten plugin is still there
    // afterwards.
    EXPECT_FALSE(state.MoveOut("link", "Plugins\\mod.esp"));
    EXPECT_EQ(test::ReadBytes(dir.path() / "Plugins/mod.esp"), "rewritten");
    EXPECT_TRUE(state.RemoveEntry("link"));
    EXPECT_EQ(test::ReadBytes(outside.path() / "theirs"), "theirs");
    // The target exists at this point, so moving out has to replace it, not just fill a free name.
    EXPECT_TRUE(state.MoveOut("backup", "Plugins\\mod.esp"));
    EXPECT_EQ(test::ReadBytes(dir.path() / "Plugins/mod.esp"), "original");
    EXPECT_FALSE(fs::is_symlink(dir.path() / "Plugins/mod.esp"));
}

TEST(PlainFolder, LinksAFileInAndCopiesNoLinkThrough) {
    TempDir dir;
    TempDir outside(false);
    outside.WriteFile("theirs", "theirs");
    dir.WriteFile("Meshes/m.nif", "mesh");
    PlainFolder backup;
    ASSERT_EQ(backup.Open("backup", true), PlainResult::Opened);
    // The source is a path from the working directory, while the second name is an entry of the
    // opened folder: "0" ends up as backup/0.
    if (!backup.LinkFrom("Meshes\\m.nif", "0")) GTEST_SKIP() << "this file system makes no hard links";
    EXPECT_EQ(test::ReadBytes(dir.path() / "backup/0"), "mesh");
    if (!Link(outside.path() / "theirs", dir.path() / "Meshes/link.nif")) GTEST_SKIP() << NO_LINKS;
    // A link is not linked as itself: its content is copied instead by the caller.
    EXPECT_FALSE(backup.LinkFrom("Meshes\\link.nif", "1"));
    // A refused link must leave no half-made entry under the name, or the copy that follows would
    // find it taken.
    EXPECT_EQ(backup.Look("1"), PlainKind::Missing);
}

TEST(EndedRuns, TheirTemporariesGoAndThoseOfRunningOnesStay) {
    TempDir dir;
    const std::string running = std::to_string(ProcessId());
    const std::string ended = "4294967295";  // no process has this id
    // A temporary is named after its target and its writer: a dot, the target's name, ".zvtmp",
    // the process id, a dash and a number. For r.txt and process 12 that could be
    // ".r.txt.zvtmp12-3".
    dir.WriteFile("out/.r.txt.zvtmp" + ended + "-3", "cut");
    dir.WriteFile("out/.other.txt.zvtmp" + ended + "-1", "cut");
    dir.WriteFile("out/.r.txt.zvtmp" + running + "-0", "being written");
    dir.WriteFile("out/r.txt", "report");
    EXPECT_TRUE(ProcessIsRunning(ProcessId()));
    EXPECT_FALSE(ProcessIsRunning(4294967295ULL));

    // Looks at the temporaries of one target, so the file of the ended run for other.txt stays for
    // the next call. The result names what was removed, spelled with the folder as given.
    EXPECT_EQ(RemoveTemporariesOfEndedRunsBeside("out\\r.txt"),
              std::vector<std::string>{"out\\.r.txt.zvtmp" + ended + "-3"});
    EXPECT_TRUE(fs::exists(dir.path() / ("out/.other.txt.zvtmp" + ended + "-1")));  // another target's
    // The whole folder is swept this time. The leftover of r.txt went in the call before, which is
    // why a single name comes back.
    EXPECT_EQ(RemoveTemporariesOfEndedRuns("out"), std::vector<std::string>{"out\\.other.txt.zvtmp" + ended + "-1"});
    EXPECT_TRUE(fs::exists(dir.path() / ("out/.r.txt.zvtmp" + running + "-0")));
    EXPECT_TRUE(fs::exists(dir.path() / "out/r.txt"));
}

}  // namespace
}  // namespace zv::platform
