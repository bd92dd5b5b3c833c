/*
 * Exercises the file layer on real temporary folders. Paths with backslashes and in another case
 * must lead to the names on disk, and the services for renaming, listing, removing and locking
 * build on that. Replacing a file goes through a temporary beside the target: the writer opens it,
 * takes the bytes, may be closed early, and puts it in place at Commit; without a commit the old
 * file stays and the temporary goes. Most outcomes are read back through TempDir, whose Snapshot
 * also shows leftovers. Tests that need links, pipes, case-sensitive names or a file size limit
 * are skipped where the system lacks them.
 */
#include "platform/fs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>
#include <thread>

#include "platform/fs_native.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zv::platform {
namespace {

using test::ReadBytes;
using test::TempDir;

// On such a system a path keeps the spelling it was given, so the stored spellings expected by
// these tests would not come back.
constexpr const char* IGNORES_CASE = "the file system ignores case itself: names are used as spelled";
constexpr const char* NO_LINKS = "this system makes no symbolic links or named pipes in folders";

// The resolutions over a folder holding textures/Sub/a.DDS.
void ExpectCaseResolved() {
    EXPECT_TRUE(Exists("Textures\\sub\\A.dds"));
    EXPECT_EQ(NativePath("Textures\\sub\\A.dds"), "textures/Sub/a.DDS");
    EXPECT_EQ(NativePath("Textures/sub/new.dds"), "textures/Sub/new.dds");  // missing file as spelled
    EXPECT_EQ(NativePath("TEXTURES\\SUB"), "textures/Sub");
    // The one byte is the x that the calling test wrote.
    EXPECT_EQ(*FileSize("TEXTURES\\SUB\\A.DDS"), 1u);
}

TEST(NativePath, ResolvesEachComponentWithoutRegardToCase) {
    if (test::FileSystemIgnoresCase()) GTEST_SKIP() << IGNORES_CASE;
    TempDir dir;
    dir.WriteFile("textures/Sub/a.DDS", "x");
    ExpectCaseResolved();
    // Matching ends at the first missing folder: Textures becomes textures, while New and what
    // follows stay as given.
    EXPECT_EQ(NativePath("Textures\\New\\x\\b.dds"), "textures/New/x/b.dds");
}

TEST(NativePath, PrefersTheExactSpellingThenTheSmallestByByteOrder) {
    if (test::FileSystemIgnoresCase()) GTEST_SKIP() << IGNORES_CASE;
    TempDir dir;
    dir.MakeDir("new");
    dir.MakeDir("nEw");
    // No folder is spelled exactly so, and of the two that match, nEw comes first because E (0x45)
    // is a smaller byte than e (0x65).
    EXPECT_EQ(NativePath("New"), "nEw");
    dir.MakeDir("New");
    EXPECT_EQ(NativePath("New"), "New");
}

TEST(ResolvedFolders, GiveTheSamePathsAndKeepOnlyFoldersThatExistWhole) {
    if (test::FileSystemIgnoresCase()) GTEST_SKIP() << IGNORES_CASE;
    TempDir dir;
    dir.WriteFile("textures/Sub/a.DDS", "x");
    // Nothing is called on the object: while it exists, NativePath answers from the folders
    // already resolved.
    const ResolvedFolders folders;
    ExpectCaseResolved();
    ExpectCaseResolved();  // answered from what the first time kept
    // A folder that was missing is looked up again: made meanwhile, it is found in its spelling.
    EXPECT_EQ(NativePath("Textures\\New\\x\\b.dds"), "textures/New/x/b.dds");
    dir.MakeDir("textures/nEw/X");
    EXPECT_EQ(NativePath("Textures\\New\\x\\b.dds"), "textures/nEw/X/b.dds");
}

TEST(ResolvedFolders, RememberAFolderOnlyWhileTheyLive) {
    if (test::FileSystemIgnoresCase()) GTEST_SKIP() << IGNORES_CASE;
    TempDir dir;
    dir.WriteFile("textures/Sub/a.dds", "x");
    {
        const ResolvedFolders folders;
        EXPECT_EQ(NativePath("Textures\\sub\\a.dds"), "textures/Sub/a.dds");
        // Renamed behind the back of the platform layer, so the remembered spelling is out of
        // date. The next call still returns it, which proves that the answer came from memory;
        // after the scope the disk is read again.
        std::filesystem::rename(dir.path() / "textures", dir.path() / "Textures");
        EXPECT_EQ(NativePath("Textures\\sub\\a.dds"), "textures/Sub/a.dds");  // as remembered
    }
    EXPECT_EQ(NativePath("Textures\\sub\\a.dds"), "Textures/Sub/a.dds");
}

TEST(RenameNoReplace, MovesIntoAnExistingFolderSpelledOtherwise) {
    TempDir dir;
    dir.WriteFile("Textures/a.dds", "a");
    dir.MakeDir("Textures/new");
    // The target folder is given as New but exists as new. Without resolving the target too, a
    // case-sensitive system would find no such folder.
    ASSERT_TRUE(RenameNoReplace("Textures\\a.dds", "Textures\\New\\b.dds"));
    EXPECT_EQ(dir.ReadFile("Textures/new/b.dds"), "a");
    std::vector<std::string> folders;  // no second folder "New"
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "Textures"))
        folders.push_back(entry.path().filename().string());
    EXPECT_EQ(folders, std::vector<std::string>{"new"});
}

TEST(RenameNoReplace, NeverReplacesAnExistingFile) {
    TempDir dir;
    dir.WriteFile("a.dds", "a");
    dir.WriteFile("B.DDS", "b");
    // A rename that checked just the exact spelling would put b.dds beside B.DDS on a
    // case-sensitive system, and the two names would then stand for one file.
    EXPECT_FALSE(RenameNoReplace("a.dds", "b.dds"));  // exists in another case
    EXPECT_EQ(dir.ReadFile("a.dds"), "a");
    EXPECT_EQ(dir.ReadFile("B.DDS"), "b");
    EXPECT_FALSE(RenameNoReplace("missing.dds", "c.dds"));
}

TEST(ListDirectory, SortsWithoutRegardToCaseThenByBytes) {
    TempDir dir;
    // A_b comes before ab because the names are compared in lower case, where the underscore
    // (0x5F) is smaller than b (0x62); in upper case it would be larger than B (0x42). B.dds and
    // b.dds are equal without case, so their bytes decide, and B comes first.
    std::vector<std::string> expected{"A_b.dds", "ab.dds", "B.dds", "b.dds", "sub/"};
    // Names that differ in case only exist side by side only where the file system keeps case.
    if (test::FileSystemIgnoresCase()) expected.erase(expected.begin() + 2);
    // Writing sub/x makes the folder sub, which the listing shows as an entry of its own without
    // going into it.
    for (const char* name : {"b.dds", "A_b.dds", "ab.dds", "B.dds", "sub/x"})
        if (name != std::string("B.dds") || !test::FileSystemIgnoresCase()) dir.WriteFile(name, "");
    const auto entries = ListDirectory(".");
    ASSERT_TRUE(entries.has_value());
    std::vector<std::string> names;
    for (const DirEntry& e : *entries) names.push_back(e.name + (e.isDirectory ? "/" : ""));
    EXPECT_EQ(names, expected);
    // A folder that cannot be listed gives no value, which differs from the empty list of an empty
    // folder.
    EXPECT_FALSE(ListDirectory("missing").has_value());
}

TEST(FileServices, CreateRemoveAndCompare) {
    TempDir dir;
    EXPECT_TRUE(MakeDirectory("Meshes"));
    EXPECT_FALSE(MakeDirectory("meshes"));  // exists already
    EXPECT_TRUE(IsDirectory("MESHES"));
    dir.WriteFile("Meshes/a.nif", "abc");
    EXPECT_TRUE(SameFile("meshes\\A.NIF", "Meshes/a.nif"));
    // A folder has no file size: the result is empty rather than 0.
    EXPECT_FALSE(FileSize("Meshes").has_value());
    EXPECT_TRUE(RemoveFile("MESHES\\A.nif"));
    EXPECT_FALSE(Exists("Meshes\\a.nif"));
    EXPECT_FALSE(RemoveFile("Meshes\\a.nif"));
}

TEST(RemoveFile, LeavesAReadOnlyFileAsItWas) {
    TempDir dir;
    dir.WriteFile("Textures/locked.dds", "x");
    std::filesystem::permissions(dir.path() / "Textures/locked.dds", std::filesystem::perms::owner_read);
    // On POSIX the right to remove a file hangs on its folder and not on the file, so a plain
    // removal would succeed here. RemoveFile has to refuse by itself.
    EXPECT_FALSE(RemoveFile("Textures\\locked.dds"));
    EXPECT_EQ(dir.ReadFile("Textures/locked.dds"), "x");
}

TEST(ListDirectory, TellsLinksToFoldersPipesAndLinksToFilesApart) {
    TempDir dir;
    namespace fs = std::filesystem;
    dir.WriteFile("file.dds", "x");
    dir.MakeDir("folder");
    // With an error code the calls do not throw where links are not supported, so the test can
    // skip itself. The later links are tried only if the one before was made.
    std::error_code noLinks;
    fs::create_symlink("folder", dir.path() / "link-folder", noLinks);
    if (!noLinks) fs::create_symlink("file.dds", dir.path() / "link-file", noLinks);
    if (!noLinks) fs::create_symlink("nowhere", dir.path() / "link-nowhere", noLinks);
    if (noLinks || !test::MakePipe(dir.path() / "pipe")) GTEST_SKIP() << NO_LINKS;
    const auto entries = ListDirectory(".");
    ASSERT_TRUE(entries.has_value());
    std::vector<std::pair<std::string, EntryType>> got;
    for (const DirEntry& e : *entries) got.emplace_back(e.name, e.type);
    // A link is judged by what it leads to, but a link to a folder keeps a type of its own, so a
    // walk can tell it from a real folder. A link to nowhere and a pipe are neither file nor
    // folder.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, EntryType>>{
                       {"file.dds", EntryType::File},
                       {"folder", EntryType::Directory},
                       {"link-file", EntryType::File},
                       {"link-folder", EntryType::LinkToDirectory},
                       {"link-nowhere", EntryType::Other},
                       {"pipe", EntryType::Other}}));
}

struct TemporaryName {
    const char* name;
    // True for a temporary that another process left behind, false for one of this process or a
    // name of another form.
    bool leftover;
};

class LeftoverTemporary : public ::testing::TestWithParam<TemporaryName> {};

TEST_P(LeftoverTemporary, IsKnownByItsName) {
    EXPECT_EQ(IsLeftoverTemporaryName(GetParam().name), GetParam().leftover) << GetParam().name;
}

// TemporaryName keeps a bare pointer, so the text needs an owner that lives as long as the test
// cases.
const std::string OWN_TEMPORARY = ".a.esp.zvtmp" + std::to_string(native::ProcessId()) + "-0";

// The form is a target name, .zvtmp, the process number, a hyphen and a counter; the dot in front
// may be missing. The refused names lack one of these parts in turn: the process number, the
// counter, a clean end after the counter, the target name, and the whole ending.
INSTANTIATE_TEST_SUITE_P(Names, LeftoverTemporary,
                         ::testing::Values(TemporaryName{".a.esp.zvtmp1-0", true}, TemporaryName{"a.esp.zvtmp12-30", true},
                                           TemporaryName{".zorvalith.log.zvtmp7-2", true},
                                           TemporaryName{OWN_TEMPORARY.c_str(), false},  // being written
                                           TemporaryName{".a.esp.zvtmp-1", false}, TemporaryName{".a.esp.zvtmp1-", false},
                                           TemporaryName{".a.esp.zvtmp1-2x", false}, TemporaryName{".zvtmp1-2", false},
                                           TemporaryName{"a.esp", false}));

TEST(ReplaceWriter, WritesItsTemporaryAsADotFileBesideTheTarget) {
    TempDir dir;
    dir.WriteFile("Plugins/a.esp", "old");
    ReplaceWriter writer("Plugins\\a.esp");
    ASSERT_TRUE(writer.IsOpen());
    const auto entries = *ListDirectory("Plugins");
    // The old file is still there beside the temporary, which sorts first because a dot (0x2E) is
    // smaller than a letter.
    ASSERT_EQ(entries.size(), 2u);
    // The counter depends on how many writers this process opened before, so it is taken from the
    // name itself; the dot, the target name and the process number are what is compared.
    EXPECT_EQ(entries[0].name, ".a.esp.zvtmp" + std::to_string(native::ProcessId()) + "-" +
                                   entries[0].name.substr(entries[0].name.rfind('-') + 1));
}

TEST(ReplaceWriter, ReplacesALinkAtAFixedNameAndFollowsOneAtAChosenPath) {
    TempDir dir;
    namespace fs = std::filesystem;
    dir.WriteFile("elsewhere/target.txt", "old");
    std::error_code noLinks;
    fs::create_symlink("elsewhere/target.txt", dir.path() / "fixed.log", noLinks);
    if (!noLinks) fs::create_symlink("elsewhere/target.txt", dir.path() / "chosen.txt", noLinks);
    if (noLinks) GTEST_SKIP() << NO_LINKS;
    // By default the link itself is replaced by a regular file, and the file it led to keeps its
    // bytes.
    ASSERT_TRUE(ReplaceFile("fixed.log", std::vector<std::uint8_t>{'1'}));
    EXPECT_FALSE(fs::is_symlink(dir.path() / "fixed.log"));
    EXPECT_EQ(dir.ReadFile("fixed.log"), "1");
    EXPECT_EQ(dir.ReadFile("elsewhere/target.txt"), "old");

    // With FollowLink the new bytes go to the file behind the link, and the link stays.
    ReplaceWriter chosen("chosen.txt", LinkPolicy::FollowLink);
    ASSERT_TRUE(chosen.Write("2", 1) && chosen.Commit());
    EXPECT_TRUE(fs::is_symlink(dir.path() / "chosen.txt"));
    EXPECT_EQ(dir.ReadFile("elsewhere/target.txt"), "2");
    EXPECT_EQ(dir.Snapshot().size(), 4u);  // the folder, its file and the two names
}

TEST(ReplaceWriter, WritesAChosenPipeDirectly) {
    TempDir dir;
    if (!test::MakePipe(dir.path() / "pipe")) GTEST_SKIP() << NO_LINKS;
    // Reached through a link, as /dev/stdout reaches the pipe a command's output goes into.
    std::error_code noLinks;
    std::filesystem::create_symlink("pipe", dir.path() / "stdout", noLinks);
    if (noLinks) GTEST_SKIP() << NO_LINKS;
    std::string received;
    // Opening a pipe for writing waits until someone opens it for reading, and the other way
    // round, so the two ends need two threads.
    std::thread reader([&] { received = ReadBytes(dir.path() / "pipe"); });
    {
        ReplaceWriter writer("stdout", LinkPolicy::FollowLink);
        EXPECT_TRUE(writer.IsOpen() && writer.Write("through", 7) && writer.Commit());
    }
    // Joined after the writer's scope has ended: the reader sees the end of the data when no
    // writing end is open.
    reader.join();
    EXPECT_EQ(received, "through");
    // A temporary renamed over the target would have turned the pipe or the link into a regular
    // file.
    EXPECT_TRUE(std::filesystem::is_fifo(dir.path() / "pipe"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "stdout"));
}

TEST(FolderLock, OneHolderAtATime) {
    TempDir dir;
    FolderLock first;
    EXPECT_FALSE(FolderLock::HeldByThisProcess());
    ASSERT_EQ(first.Acquire(), FolderLock::State::Held);
    EXPECT_TRUE(FolderLock::HeldByThisProcess());
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / ".zorvalith/lock"));
    FolderLock second;
    // The lock counts per object and not per process: a second one is refused here although the
    // same process holds the first.
    EXPECT_EQ(second.Acquire(), FolderLock::State::Busy);
    first.Release();
    EXPECT_FALSE(FolderLock::HeldByThisProcess());
    // An object that was refused can try again once the holder has released the lock.
    EXPECT_EQ(second.Acquire(), FolderLock::State::Held);
}

TEST(TextFile, WritesCrLfLineEnds) {
    TempDir dir;
    TextFile file;
    ASSERT_TRUE(file.Open("log.txt"));
    file.Write("one\ntwo");
    file.Write("\n\n");
    // Close reports whether the text reached its file, so its result counts and not just the
    // writes before it.
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(dir.ReadFile("log.txt"), "one\r\ntwo\r\n\r\n");
    ASSERT_TRUE(file.Open("log.txt"));  // truncates
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(dir.ReadFile("log.txt"), "");
}

TEST(ReplaceFile, ReplacesWholeAndLeavesNoTemporary) {
    TempDir dir;
    dir.WriteFile("Plugins/a.esp", "old");
    const std::vector<std::uint8_t> data{'n', 'e', 'w', '!'};
    ASSERT_TRUE(ReplaceFile("plugins\\A.ESP", data));
    EXPECT_EQ(dir.ReadFile("Plugins/a.esp"), "new!");
    // A target created under the given spelling plugins\A.ESP would show here as further entries.
    EXPECT_EQ(dir.Snapshot().size(), 2u);  // the folder and the file
}

TEST(ReplaceFile, LeavesAReadOnlyFileAsItWas) {
    TempDir dir;
    dir.WriteFile("Master.esm", "old");
    namespace fs = std::filesystem;
    fs::permissions(dir.path() / "Master.esm", fs::perms::owner_read | fs::perms::group_read);
    // Renaming over a file needs rights on its folder and not on the file, so on POSIX nothing but
    // a check of its own makes ReplaceFile refuse.
    EXPECT_FALSE(ReplaceFile("Master.esm", std::vector<std::uint8_t>{'n'}));
    EXPECT_EQ(dir.ReadFile("Master.esm"), "old");
    EXPECT_EQ(dir.Snapshot().size(), 1u);
}

TEST(ReplaceFile, KeepsTheAccessRightsOfTheReplacedFile) {
    TempDir dir;
    dir.WriteFile("a.esp", "old");
    namespace fs = std::filesystem;
    // These rights are 0640, unlike the 0644 that a new file gets under the common umask 022. The
    // temporary is a new file, so the rights must be carried over to it.
    const fs::perms rights = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(dir.path() / "a.esp", rights);
    if (fs::status(dir.path() / "a.esp").permissions() != rights)
        GTEST_SKIP() << "the file system keeps no access rights beyond read-only";
    ASSERT_TRUE(ReplaceFile("a.esp", std::vector<std::uint8_t>{'n'}));
    EXPECT_EQ(fs::status(dir.path() / "a.esp").permissions(), rights);
}

TEST(ReplaceFile, GivesTheNewFileAtALinksPlaceTheRightsOfTheFileItLedTo) {
    TempDir dir;
    namespace fs = std::filesystem;
    dir.WriteFile("elsewhere/a.esp", "old");
    const fs::perms rights = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(dir.path() / "elsewhere/a.esp", rights);
    std::error_code noLinks;
    fs::create_symlink("elsewhere/a.esp", dir.path() / "a.esp", noLinks);
    if (noLinks) GTEST_SKIP() << NO_LINKS;
    if (fs::status(dir.path() / "elsewhere/a.esp").permissions() != rights)
        GTEST_SKIP() << "the file system keeps no access rights beyond read-only";
    // The link is replaced, but the rights come from the file behind it, as a link has no useful
    // rights of its own.
    ASSERT_TRUE(ReplaceFile("a.esp", std::vector<std::uint8_t>{'n'}));
    EXPECT_FALSE(fs::is_symlink(dir.path() / "a.esp"));
    EXPECT_EQ(fs::status(dir.path() / "a.esp").permissions(), rights);
    EXPECT_EQ(dir.ReadFile("elsewhere/a.esp"), "old");
}

TEST(ReplaceWriter, LeavesAloneWhatHasTheNameOfItsTemporary) {
    TempDir dir;
    ReplaceWriter first("a.dds");
    ASSERT_TRUE(first.IsOpen());
    // The target a.dds does not exist yet, so the temporary is the one entry in the folder.
    const std::string firstTemp = (*ListDirectory("."))[0].name;
    // The counter goes up by one with each name tried. If the first writer has n, the one for
    // b.dds finds n + 1 taken and uses n + 2, so the one for c.dds starts at n + 3, where the link
    // waits.
    const unsigned n = static_cast<unsigned>(std::stoul(firstTemp.substr(firstTemp.rfind('-') + 1)));
    // The name the next writer tries first is taken: by a file, and by a link that leads nowhere.
    dir.WriteFile(native::TempNameFor("b.dds", native::ProcessId(), n + 1), "theirs");
    std::error_code noLinks;
    std::filesystem::create_symlink("nowhere", dir.path() / native::TempNameFor("c.dds", native::ProcessId(), n + 3),
                                    noLinks);
    for (const char* name : {"b.dds", "c.dds"}) {
        ReplaceWriter next(name);
        ASSERT_TRUE(next.IsOpen()) << name;
        EXPECT_TRUE(next.Write("new", 3) && next.Commit()) << name;
        EXPECT_EQ(dir.ReadFile(name), "new");
    }
    EXPECT_EQ(dir.ReadFile(native::TempNameFor("b.dds", native::ProcessId(), n + 1)), "theirs");
    if (!noLinks) {
        EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / native::TempNameFor("c.dds", native::ProcessId(), n + 3)));
        // Creating the temporary through the link would have made the file it points to.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "nowhere"));
    }
}

// What stands at a new target's place when its writer puts the file there: nothing, as the
// caller saw it, or a file that has appeared meanwhile, replaced unless it is read-only.
struct AppearingTarget {
    const char* label;
    const char* appears;  // the bytes of a file that appears at the target meanwhile, or none
    bool readOnly;
    bool putInPlace;
    // Compared only where putInPlace is false; in the other cases the target holds the new bytes.
    const char* left;  // the target's bytes afterwards
};

void PrintTo(const AppearingTarget& c, std::ostream* os) { *os << c.label; }

class NewTarget : public ::testing::TestWithParam<AppearingTarget> {};

TEST_P(NewTarget, IsPutInPlaceAsAnyOtherWhenAFileAppearsMeanwhile) {
    const AppearingTarget& c = GetParam();
    TempDir dir;
    dir.WriteFile("Textures/other.dds", "other");
    const std::string big(300000, 'b');  // beyond any buffer of the C runtime, in two writes
    {
        // The caller states that the target does not exist, and passes a native path that is
        // already resolved. The file appears only after the writer was opened, so this statement
        // is outdated by the time of Commit.
        ReplaceWriter writer(ReplaceWriter::Native{.targetIsNew = true, .unbuffered = true},
                             NativeChild(NativePath("Textures"), "a.dds"));
        ASSERT_TRUE(writer.IsOpen());
        EXPECT_TRUE(writer.Write("new", 3) && writer.Write(big.data(), big.size()));
        EXPECT_TRUE(writer.Close(false));
        if (c.appears != nullptr) {
            dir.WriteFile("Textures/a.dds", c.appears);
            if (c.readOnly) std::filesystem::permissions(dir.path() / "Textures/a.dds", std::filesystem::perms::owner_read);
        }
        // A read-only file that has appeared is not replaced. The temporary then goes with the
        // writer at the end of the scope, before the folder is counted.
        EXPECT_EQ(writer.Commit(false), c.putInPlace);
    }
    EXPECT_EQ(dir.ReadFile("Textures/a.dds"), c.putInPlace ? "new" + big : std::string(c.left));
    EXPECT_EQ(dir.Snapshot().size(), 3u) << "the folder and its two files, no temporary";
}

INSTANTIATE_TEST_SUITE_P(Cases, NewTarget,
                         ::testing::Values(AppearingTarget{"Nothing", nullptr, false, true, ""},
                                           AppearingTarget{"AFile", "theirs", false, true, ""},
                                           AppearingTarget{"AReadOnlyFile", "theirs", true, false, "theirs"}));

TEST(ReplaceFile, FailedWriteLeavesTheOriginalIntact) {
    if (!test::FileSizeLimit::Supported()) GTEST_SKIP() << test::NO_FILE_SIZE_LIMIT;
    TempDir dir;
    dir.WriteFile("Meshes/a.nif", "original bytes");
    const auto before = dir.Snapshot();
    std::vector<std::uint8_t> big(200000, 'x');
    {
        // The data is 200000 bytes long, so writing the temporary fails at 4096. The limit ends
        // with its scope, before the folder is read again.
        test::FileSizeLimit limit(4096);
        EXPECT_FALSE(ReplaceFile("Meshes\\a.nif", big));
    }
    EXPECT_EQ(dir.Snapshot(), before);
}

TEST(TextFile, AFailedWriteLeavesTheOldFileWhole) {
    if (!test::FileSizeLimit::Supported()) GTEST_SKIP() << test::NO_FILE_SIZE_LIMIT;
    TempDir dir;
    dir.WriteFile("report.txt", "old report");
    TextFile file;
    ASSERT_TRUE(file.Open("report.txt", LinkPolicy::FollowLink));
    {
        test::FileSizeLimit limit(4096);
        // The failure shows at Close, which then does not put the unfinished text in place of the
        // old report.
        file.Write(std::string(200000, 'x'));
        EXPECT_FALSE(file.Close());
    }
    EXPECT_EQ(dir.ReadFile("report.txt"), "old report");
    EXPECT_EQ(dir.Snapshot().size(), 1u);
}

TEST(ReplaceWriter, DestroyedWithoutCommitRemovesItsTemporary) {
    TempDir dir;
    dir.WriteFile("a.bsa", "old");
    {
        ReplaceWriter writer("a.bsa");
        ASSERT_TRUE(writer.IsOpen());
        EXPECT_TRUE(writer.Write("new", 3));
    }
    EXPECT_EQ(dir.ReadFile("a.bsa"), "old");
    EXPECT_EQ(dir.Snapshot().size(), 1u);
    ReplaceWriter intoMissingFolder("missing\\a.bsa");
    // A missing folder is not created: the writer stays closed, and its Commit fails without
    // further harm.
    EXPECT_FALSE(intoMissingFolder.IsOpen());
    EXPECT_FALSE(intoMissingFolder.Commit());
}

TEST(ReplaceWriter, ManyFilesClosedFirstReplaceTheirTargetsOnlyAtCommit) {
    TempDir dir;
    dir.WriteFile("a.dds", "old a");
    std::vector<std::unique_ptr<ReplaceWriter>> writers;
    const auto before = test::OpenFileCount();
    for (const char* name : {"a.dds", "b.dds"}) {
        writers.push_back(std::make_unique<ReplaceWriter>(name));
        // The name serves as the content too: both are 5 characters long.
        EXPECT_TRUE(writers.back()->Write(name, 5));
        // Frees the file handle but keeps the temporary, so many finished files can wait for their
        // commit without using up the handles a process may have.
        EXPECT_TRUE(writers.back()->Close(false));
        EXPECT_FALSE(writers.back()->Write("late", 4));  // closed: nothing more goes in
    }
    EXPECT_EQ(dir.ReadFile("a.dds"), "old a");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "b.dds"));
    EXPECT_EQ(test::OpenFileCount(), before) << "closed writers hold no file open";
    // Windows flushes file by file: there no file system is flushed at once.
    EXPECT_EQ(SyncFileSystem("."), FileSystemSyncsAtOnce());
    EXPECT_FALSE(SyncFileSystem("missing"));
    // Puts the first file in place on its own; the second target stays missing until its writer is
    // committed, which does not happen here.
    EXPECT_TRUE(writers[0]->Commit(false));
    EXPECT_EQ(dir.ReadFile("a.dds"), "a.dds");
    writers.pop_back();  // destroyed after Close, before Commit: its temporary goes
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "b.dds"));
    EXPECT_EQ(dir.Snapshot().size(), 1u);
}

using ReplaceWriterDeathTest = ::testing::Test;

// The temporary is removed while it stays open: on POSIX a removed file may stay open, and the
// thread that writes it may still be writing when an interruption ends the process. Windows
// removes no open file: there it is closed first.
TEST(ReplaceWriterDeathTest, TheFatalExitRemovesAnUnfinishedTemporaryWithoutClosingIt) {
    TempDir dir;
    dir.WriteFile("a.bsa", "old");
    // The block runs in a child process, which ends with 0 if both conditions held and with 3 if
    // not. As _Exit runs no destructors, the temporary can have been removed only by
    // RemovePendingTemporaries. Where a file must be closed before it is removed, the check that
    // it stayed open is passed over.
    EXPECT_EXIT(
        {
            ReplaceWriter writer("a.bsa");
            writer.Write("new", 3);
            const auto open = test::OpenFileCount();
            RemovePendingTemporaries();  // what the fatal exit does, destructors skipped
            const bool keptOpen =
                native::REMOVE_NEEDS_CLOSE || (writer.Write("more", 4) && open && test::OpenFileCount() == open);
            const ReplaceWriter late("b.bsa");  // nothing new is started once the exit has begun
            std::_Exit(keptOpen && !late.IsOpen() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    // The parent looks at the same folder after the child has ended: the target is untouched, and
    // neither writer left a file behind.
    EXPECT_EQ(dir.ReadFile("a.bsa"), "old");
    EXPECT_EQ(dir.Snapshot().size(), 1u);
}

}  // namespace
}  // namespace zv::platform
