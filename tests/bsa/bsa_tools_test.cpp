// "zorvalith-cli list", "verify" and "extract" as a user runs them: damaged archives refused each
// with its message and exit code, round trips from packing to extraction, and the extraction's
// refusals before anything is written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bsa/bsa_fixture.h"
#include "operations/operations.h"
#include "support/cli_runner.h"
#include "support/process.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using test::ArchiveItem;
using test::BuildArchive;
using test::ExampleArchive;
namespace fs = std::filesystem;

// Runs the list, verify and extract commands on archives that are built in code or packed from a
// small tree, and checks output, exit code and the files left behind. Most tests start the command
// line tool through ArchiveTools::Run. The ones that need a change or a limit in mid-extraction
// call ExtractBsaArchive inside the child process of EXPECT_EXIT, with a ChangingUi as the user
// interface. Throughout, 0 is success, 3 means that verify found problems and 2 that a command
// refused its input, while 1 marks a failure of the file system. A refused extraction must leave
// the folder exactly as it was, which snapshots taken before and after show.
void SetU32(std::vector<std::uint8_t>& image, std::size_t position, std::uint32_t value) {
    for (std::size_t k = 0; k < 4; ++k) image[position + k] = static_cast<std::uint8_t>(value >> (8 * k));
}

// Runs the command line in a folder that is no mod folder: the archive commands need none.
class ArchiveTools : public ::testing::Test {
protected:
    // The quotes keep a temporary path with spaces together as one argument.
    test::CliRun Run(const std::string& arguments) const {
        return test::RunCli("-C \"" + dir.path().string() + "\" " + arguments, outputs.path());
    }

    test::TempDir dir{false};
    // The tool's captured output goes to a folder of its own, so snapshots and listings of dir
    // show only what the tool itself did there.
    test::TempDir outputs{false};
};

// One damaged archive: what list says on stderr (nothing: it lists it) and verify's problem.
struct Damage {
    const char* label;
    // A plain function pointer, so the lambdas in the table may not capture anything; the archive
    // is built only when its test runs.
    std::vector<std::uint8_t> (*make)();
    // The message without the program name in front and the line end behind, both of which the
    // test adds.
    const char* listError;
    // Only verify's first line: one kind of damage may bring further problem lines after it.
    const char* problem;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.label; }

// The example's three files with their directory entries in hash order, to be altered.
std::vector<ArchiveItem> ExampleItems() {
    // The sizes and offsets fill 60 bytes without gaps: icons 0 to 9, meshes 10 to 29, textures 30
    // to 59. Tests that build an archive from these items therefore pass 60 data bytes.
    return {{"meshes\\x.nif", 20, 10}, {"icons\\b.tga", 10, 0}, {"textures\\a.dds", 30, 30}};
}

// The example archive with one 32-bit number changed.
std::vector<std::uint8_t> ExampleWith(std::size_t position, std::uint32_t value) {
    auto a = ExampleArchive();
    SetU32(a, position, value);
    return a;
}

// The first bytes of the example archive.
std::vector<std::uint8_t> ExamplePrefix(std::ptrdiff_t length) {
    // The length may be at most 172, the size of the whole example; a larger one would run past
    // the end of the vector.
    const std::vector<std::uint8_t> full = ExampleArchive();
    return std::vector<std::uint8_t>(full.begin(), full.begin() + length);
}

// The reader itself refuses the first seven archives, so list fails on them. It does not look at
// entry order, shared pairs or data ranges, so list accepts the last four and only verify reports
// them.
const Damage DAMAGES[] = {
    {"header cut", [] { return ExamplePrefix(8); },
     "BSA archive test.bsa is damaged", "ERROR: BSA archive test.bsa is damaged: the file ends inside the header"},
    {"other version",
     [] { return ExampleWith(0, 0x200); },
     "Unsupported version 200 of the BSA file", "ERROR: Unsupported version 200 of the BSA file"},
    {"directory cut", [] { return ExamplePrefix(100); },
     "BSA archive test.bsa is damaged", "ERROR: BSA archive test.bsa is damaged: the file ends inside the directory"},
    {"hash table inside the records",
     [] { return ExampleWith(4, 20); },
     "BSA archive test.bsa is damaged",
     "ERROR: BSA archive test.bsa is damaged: the hash table begins inside the file records"},
    {"name offset outside the names block",
     [] { return ExampleWith(12 + 24 + 4, 0xFFFF); },
     "BSA archive test.bsa is damaged", "ERROR: The name of entry 1 does not lie inside the names block"},
    {"name without its zero byte",
     [] {
         auto a = ExampleArchive();
         // Byte 87 is the last of the names block, the zero byte after textures\a.dds. Entries are
         // counted from 0, hence entry 2 in the message.
         a[12 + 76 - 1] = 'x';
         return a;
     },
     "BSA archive test.bsa is damaged", "ERROR: The name of entry 2 does not lie inside the names block"},
    {"stored pair changed",
     [] {
         auto a = ExampleArchive();
         // Byte 100, the low byte of hash2 in the second pair.
         a[12 + 76 + 8 + 4] ^= 0x01;
         return a;
     },
     "Hash failed validation for icons\\b.tga", "ERROR: Hash failed validation for icons\\b.tga"},
    {"directory not in hash order",
     [] {
         auto items = ExampleItems();
         // Whole items are swapped and BuildArchive computes each pair from its name, so the order
         // is the only fault: hash1 0x6E6F631A now stands before 0x68731608.
         std::swap(items[0], items[1]);
         return BuildArchive(items, std::string(60, 'd'));
     },
     nullptr, "ERROR: meshes\\x.nif is out of hash order after icons\\b.tga"},
    {"two entries share a pair",
     [] {
         // Two different names with the same pair, each owning one byte of the data, so nothing
         // but the shared pair is wrong.
         return BuildArchive({{"meshes\\rockwall_tile_001_big.nif", 1, 0}, {"meshes\\wallrock_tile_001_big.nif", 1, 1}},
                             "ab");
     },
     nullptr,
     "ERROR: meshes\\rockwall_tile_001_big.nif and meshes\\wallrock_tile_001_big.nif share the hash pair 32281906 "
     "F9DF2C96"},
    {"overlapping data",
     [] {
         auto items = ExampleItems();
         // The 20 bytes of meshes\x.nif now cover 5 to 24 and meet the icon's 0 to 9, but stay
         // clear of the texture at 30.
         items[0].offset = 5;
         return BuildArchive(items, std::string(60, 'd'));
     },
     nullptr, "ERROR: The data of meshes\\x.nif overlaps the data of icons\\b.tga"},
    {"data past the end",
     [] {
         auto items = ExampleItems();
         // 31 + 30 = 61, one byte more than the 60 bytes of data.
         items[2].offset = 31;
         return BuildArchive(items, std::string(60, 'd'));
     },
     nullptr, "ERROR: The data of textures\\a.dds lies past the end of the archive"},
};

class DamagedArchive : public ArchiveTools, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedArchive, ListRefusesWhatTheReaderRefusesAndVerifyNamesTheProblem) {
    const Damage& d = GetParam();
    dir.WriteFile("test.bsa", d.make());
    const test::CliRun list = Run("list test.bsa");
    if (d.listError != nullptr) {
        // A refused archive gives no partial listing: stdout stays empty and the message goes to
        // stderr.
        EXPECT_EQ(list.exitCode, 2);
        EXPECT_EQ(list.err, "zorvalith-cli: " + std::string(d.listError) + "\n");
        EXPECT_EQ(list.out, "");
    } else {
        EXPECT_EQ(list.exitCode, 0) << list.err;
        EXPECT_THAT(list.out, StartsWith("Archive content:\n"));
    }
    const test::CliRun verify = Run("verify test.bsa");
    EXPECT_EQ(verify.exitCode, 3) << verify.err;
    // Problems are verify's result, not a failure of the command, so they go to stdout and stderr
    // stays empty.
    EXPECT_THAT(verify.out, StartsWith(std::string(d.problem) + "\n"));
    EXPECT_THAT(verify.out, HasSubstr(" problems found\n"));
    EXPECT_EQ(verify.err, "");
}

// The labels contain spaces, which GoogleTest does not allow in test names, so the cases are
// numbered and PrintTo shows the label.
INSTANTIATE_TEST_SUITE_P(Variants, DamagedArchive, ::testing::ValuesIn(DAMAGES));

TEST_F(ArchiveTools, VerifyListsEveryProblemOfOneArchive) {
    auto items = ExampleItems();
    std::swap(items[0], items[1]);   // out of order
    // The texture now covers 25 to 54 and the mesh 10 to 29, so they share bytes 25 to 29.
    items[2].offset = 25;            // overlapping meshes\x.nif
    auto image = BuildArchive(items, std::string(60, 'd'));
    // Byte 108 is the low byte of the third pair's hash2. Its hash1 stays the largest of the
    // three, so this change adds a hash problem but no second order problem.
    image[12 + 76 + 8 * 2 + 4] ^= 0x01;  // textures\a.dds's stored pair
    dir.WriteFile("test.bsa", image);
    const test::CliRun verify = Run("verify test.bsa");
    EXPECT_EQ(verify.exitCode, 3);
    // The lines come grouped by check, first hashes, then order, then data, and not file by file.
    EXPECT_EQ(verify.out,
              "ERROR: Hash failed validation for textures\\a.dds\n"
              "ERROR: meshes\\x.nif is out of hash order after icons\\b.tga\n"
              "ERROR: The data of textures\\a.dds overlaps the data of meshes\\x.nif\n"
              "3 files checked, 3 problems found\n");
}

TEST_F(ArchiveTools, ListShowsTheReadersListingAndMissingOrUnreadableArchivesFail) {
    dir.WriteFile("test.bsa", ExampleArchive());
    const test::CliRun list = Run("list test.bsa");
    EXPECT_EQ(list.exitCode, 0) << list.err;
    // On stdout the listing has plain LF line ends, unlike the log file, so no conversion is
    // needed here.
    EXPECT_EQ(list.out, test::EXAMPLE_LISTING);
    EXPECT_EQ(Run("list missing.bsa").exitCode, 2);
    dir.MakeDir("folder.bsa");
    // A path that exists but is a folder ends with exit code 1, while an absent archive ends with
    // 2.
    const test::CliRun unreadable = Run("list folder.bsa");
    EXPECT_EQ(unreadable.exitCode, 1);
    EXPECT_EQ(unreadable.err, "zorvalith-cli: folder.bsa is not a regular file\n\n");
}

// A packed tree with subfolders, capitals, empty files and a file larger than one read block.
class RoundTrip : public ArchiveTools {
protected:
    RoundTrip() {
        dir.MakeModFolders();
        dir.WriteFile("Textures/Sub/Deeper/Rock.DDS", test::FileBytes(300, 1));
        dir.WriteFile("Textures/empty.dds", "");
        dir.WriteFile("Textures/Sub/also_empty.dds", "");
        dir.WriteFile("Icons/i.tga", "icon");
        // 1048576 + 4099 = 1052675 bytes, the size that the extraction line below must show. The
        // odd remainder makes the last block a partial one.
        dir.WriteFile("Meshes/big/Large.nif", test::FileBytes((1u << 20) + 4099, 7));
        dir.WriteFile("Meshes/x.nif", test::FileBytes(20, 9));
    }

    // Spelled as on disk, with capitals and forward slashes; the tests map each path through
    // Extracted to find its copy. This list must match what the constructor writes.
    const std::vector<std::string> files{"Icons/i.tga", "Meshes/big/Large.nif", "Meshes/x.nif",
                                         "Textures/Sub/Deeper/Rock.DDS", "Textures/Sub/also_empty.dds",
                                         "Textures/empty.dds"};
};

// The extracted spelling: the packed folder with capitals, the rest lower case as stored.
std::string Extracted(std::string file) {
    // Lower-casing starts at the first slash, so "Textures/Sub/Deeper/Rock.DDS" becomes
    // "Textures/sub/deeper/rock.dds". The path must contain a slash; without one it comes back
    // unchanged.
    const std::size_t slash = file.find('/');
    for (std::size_t i = slash; i < file.size(); ++i)
        if (file[i] >= 'A' && file[i] <= 'Z') file[i] = static_cast<char>(file[i] - 'A' + 'a');
    return file;
}

TEST_F(RoundTrip, PackListVerifyExtractAndCompare) {
    ASSERT_EQ(Run("bsa out.bsa").exitCode, 0);
    const test::CliRun list = Run("list out.bsa");
    EXPECT_EQ(list.exitCode, 0);
    // The two spaces before and the line end after each name make sure that the whole stored name
    // is matched, not a part of a longer one.
    for (const char* name : {"icons\\i.tga", "meshes\\big\\large.nif", "textures\\sub\\deeper\\rock.dds",
                             "textures\\empty.dds"})
        EXPECT_THAT(list.out, HasSubstr(std::string("  ") + name + "\n"));
    // The packed files have capitals and the stored names do not, so the comparison must ignore
    // case. out.bsa lies in the compared folder too, yet it is not reported as an extra file.
    const test::CliRun verify = Run("verify out.bsa --against .");
    EXPECT_EQ(verify.exitCode, 0) << verify.out;
    EXPECT_EQ(verify.out, "6 files checked, 0 problems found\n");

    const test::CliRun extract = Run("extract out.bsa --to x");
    EXPECT_EQ(extract.exitCode, 0) << extract.out << extract.err;
    EXPECT_THAT(extract.out, HasSubstr("Extracting meshes\\big\\large.nif  (1052675 bytes)\n"));
    EXPECT_THAT(extract.out, HasSubstr("\n6 files extracted to x\n"));
    for (const std::string& file : files)
        EXPECT_EQ(test::ReadBytes(dir.path() / "x" / Extracted(file)), dir.ReadFile(file)) << file;
    std::size_t count = 0;
    // Adds 1 for each regular file, so a leftover or an extra file in x would make the count
    // differ.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "x")) count += entry.is_regular_file();
    EXPECT_EQ(count, files.size());
    EXPECT_EQ(Run("verify out.bsa --against x").exitCode, 0);
}

TEST_F(RoundTrip, VerifyAgainstAFolderNamesChangedMissingAndExtraFiles) {
    ASSERT_EQ(Run("bsa out.bsa").exitCode, 0);
    // With an equal size only a comparison of the bytes can find the change: the seed is 10
    // instead of 9.
    dir.WriteFile("Meshes/x.nif", test::FileBytes(20, 10));  // same size, other bytes
    fs::remove(dir.path() / "Textures/empty.dds");
    dir.WriteFile("Icons/new.tga", "new");
    const test::CliRun verify = Run("verify out.bsa --against .");
    EXPECT_EQ(verify.exitCode, 3);
    // Problems of archive entries come first and extra files last. The extra file counts as a
    // problem but not as a checked file, so the total stays at 6.
    EXPECT_EQ(verify.out,
              "ERROR: meshes\\x.nif differs from Meshes\\x.nif\n"
              "ERROR: textures\\empty.dds has no file Textures\\empty.dds\n"
              "ERROR: Icons\\new.tga is not in the archive\n"
              "6 files checked, 3 problems found\n");
    const test::CliRun missing = Run("verify out.bsa --against nowhere");
    // An absent folder is a wrong argument, not a finding, so the exit code is 2 and not 3.
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err, "zorvalith-cli: Cannot find folder nowhere\n");
}

TEST_F(RoundTrip, ExtractNeverReplacesWithoutOverwriteAndListsEveryExistingFile) {
    ASSERT_EQ(Run("bsa out.bsa").exitCode, 0);
    dir.WriteFile("x/Icons/i.tga", "mine");
    dir.WriteFile("x/Meshes/x.nif", "mine too");
    // Taken after the two files are in place, so the comparison shows both that they are unchanged
    // and that none of the free targets was written either.
    const auto before = dir.Snapshot();
    const test::CliRun refused = Run("extract out.bsa --to x");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.out,
              "ERROR: x\\Icons\\i.tga exists already (--overwrite replaces it)\n"
              "ERROR: x\\Meshes\\x.nif exists already (--overwrite replaces it)\n"
              "2 problems found, nothing extracted\n");
    EXPECT_EQ(dir.Snapshot(), before);
    const test::CliRun replaced = Run("extract out.bsa --to x --overwrite");
    EXPECT_EQ(replaced.exitCode, 0) << replaced.out;
    EXPECT_EQ(dir.ReadFile("x/Icons/i.tga"), "icon");
    EXPECT_EQ(dir.ReadFile("x/Meshes/x.nif"), test::FileBytes(20, 9));
}

TEST_F(RoundTrip, ExtractRefusesALinkThatLeadsOutOfTheFolder) {
    ASSERT_EQ(Run("bsa out.bsa").exitCode, 0);
    dir.MakeDir("x");
    dir.MakeDir("elsewhere");
    // The error_code form reports a failure instead of throwing. Systems that reserve symbolic
    // links for privileged users then skip the test instead of failing it.
    std::error_code noLinks;
    fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "x/Textures", noLinks);
    if (noLinks) GTEST_SKIP() << "this system makes no symbolic links";
    const test::CliRun refused = Run("extract out.bsa --to x");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_THAT(refused.out, HasSubstr("ERROR: textures\\empty.dds would be written outside x\n"));
    EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
    // The icon would have landed inside x, but one refused file stops the whole extraction before
    // the first write.
    EXPECT_FALSE(fs::exists(dir.path() / "x/Icons"));
}

// Stored names that would leave the target folder.
class HostileName : public ArchiveTools, public ::testing::WithParamInterface<const char*> {};

TEST_P(HostileName, IsRefusedBeforeAnythingIsWritten) {
    const std::string hostile = GetParam();
    // A harmless file goes along with the refused one. Its absence afterwards shows that the names
    // are checked before any writing and not file by file.
    dir.WriteFile("test.bsa", BuildArchive({{"icons\\fine.tga", 2, 0}, {hostile, 3, 2}}, "okbad"));
    const auto before = dir.Snapshot();
    const test::CliRun run = Run("extract test.bsa --to x");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "ERROR: " + hostile + " would be written outside x\n1 problems found, nothing extracted\n");
    EXPECT_EQ(dir.Snapshot(), before) << "not even the target folder is made";
    // Where "..\evil.dds" would land when followed from x.
    EXPECT_FALSE(fs::exists(dir.path() / "evil.dds"));
}

// The names leave the folder by steps upward, from a root or through a drive letter, with both
// kinds of separator. In "textures\..\..\evil.dds" the first ".." only returns to x and the second
// one leaves it, so the path has to be followed to its end. "c:evil.dds" has no separator at all,
// but Windows takes it relative to the current folder of drive c.
INSTANTIATE_TEST_SUITE_P(Names, HostileName,
                         ::testing::Values("..\\evil.dds", "textures\\..\\..\\evil.dds", "\\evil.dds", "/evil.dds",
                                           "c:\\evil.dds", "c:evil.dds", "textures/../../evil.dds", "..", ""));

TEST_F(ArchiveTools, ExtractRefusesNamesThatWouldMeetOnOneTarget) {
    const struct {
        // In the first case textures\a would have to be a file and the folder of b.dds at once. In
        // the second the names differ only in capitals, which are folded before they are compared.
        std::vector<ArchiveItem> items;
        const char* problem;
    } cases[] = {
        {{{"textures\\a", 1, 0}, {"textures\\a\\b.dds", 1, 1}}, "ERROR: textures\\a is a file and a folder in the archive\n"},
        {{{"textures\\a.dds", 1, 0}, {"Textures\\A.dds", 1, 1}}, "ERROR: textures\\a.dds is stored twice in the archive\n"},
    };
    for (const auto& c : cases) {
        dir.WriteFile("test.bsa", BuildArchive(c.items, "12"));
        const test::CliRun run = Run("extract test.bsa --to x");
        EXPECT_EQ(run.exitCode, 2) << c.problem;
        EXPECT_THAT(run.out, HasSubstr(c.problem));
        EXPECT_FALSE(fs::exists(dir.path() / "x"));
    }
}

// Stored names that a hostile archive gives to reach the target's own files or to meet another
// name on one file, refused before anything is written, each named.
struct RefusedNames {
    // Becomes the test's name, so it may hold only letters, digits and underscores and must be
    // unique.
    const char* label;
    std::vector<ArchiveItem> items;
    std::string problem;  // the first problem line
};

void PrintTo(const RefusedNames& c, std::ostream* os) { *os << c.label; }

class ExtractRefusal : public ArchiveTools, public ::testing::WithParamInterface<RefusedNames> {};

TEST_P(ExtractRefusal, NamesTheFileAndWritesNothing) {
    const RefusedNames& c = GetParam();
    dir.WriteFile("test.bsa", BuildArchive(c.items, "12"));
    // The target folder exists already here, so the refusal must not depend on x being new, and it
    // must add nothing to x.
    dir.MakeDir("x");
    const auto before = dir.Snapshot();
    const test::CliRun run = Run("extract test.bsa --to x");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.out, HasSubstr("ERROR: " + c.problem + "\n"));
    EXPECT_THAT(run.out, HasSubstr("nothing extracted\n"));
    EXPECT_EQ(dir.Snapshot(), before);
}

// With ".dds" the name has 244 characters, which fits the limit of 255 that is common for one name
// in a file system.
const std::string LONG_STEM(240, 'n');  // a legal name, until its temporary file's name is added

// The rows cover names outside the three folders, names that end in a folder, parts that end in a
// dot or a space, different spellings of one file and a name that is too long. Windows drops
// trailing dots and spaces, so "x.dds." would open x.dds there. The messages show names in lower
// case but with their separators as stored.
INSTANTIATE_TEST_SUITE_P(
    Names, ExtractRefusal,
    ::testing::Values(
        RefusedNames{"APlugin", {{"icons\\a.tga", 1, 0}, {"plugins\\evil.esp", 1, 1}},
                     "plugins\\evil.esp is not below Icons, Textures and Meshes"},
        RefusedNames{"TheKeepFile", {{"icons\\a.tga", 1, 0}, {"zorvalith.keep", 1, 1}},
                     "zorvalith.keep is not below Icons, Textures and Meshes"},
        RefusedNames{"TheJournal", {{".zorvalith\\rename.journal", 1, 0}, {"icons\\a.tga", 1, 1}},
                     ".zorvalith\\rename.journal is not below Icons, Textures and Meshes"},
        RefusedNames{"ABackup", {{".zorvalith\\backup\\0", 1, 0}, {"icons\\a.tga", 1, 1}},
                     ".zorvalith\\backup\\0 is not below Icons, Textures and Meshes"},
        RefusedNames{"ATrailingSeparator", {{"icons\\a.tga", 1, 0}, {"textures\\sub\\", 1, 1}},
                     "textures\\sub\\ names a folder, not a file"},
        RefusedNames{"ADotLast", {{"icons\\a.tga", 1, 0}, {"textures\\.", 1, 1}}, "textures\\. names a folder, not a file"},
        RefusedNames{"ThreeDots", {{"icons\\a.tga", 1, 0}, {"textures\\...\\x.dds", 1, 1}},
                     "textures\\...\\x.dds holds a name that ends in a dot or a space"},
        RefusedNames{"TwoDotsAndASpace", {{"icons\\a.tga", 1, 0}, {"textures\\.. \\x.dds", 1, 1}},
                     "textures\\.. \\x.dds holds a name that ends in a dot or a space"},
        RefusedNames{"ATrailingDot", {{"icons\\a.tga", 1, 0}, {"textures\\x.dds.", 1, 1}},
                     "textures\\x.dds. holds a name that ends in a dot or a space"},
        RefusedNames{"ATrailingSpace", {{"icons\\a.tga", 1, 0}, {"textures\\sub \\x.dds", 1, 1}},
                     "textures\\sub \\x.dds holds a name that ends in a dot or a space"},
        RefusedNames{"SlashAndBackslash", {{"textures\\a.dds", 1, 0}, {"textures/a.dds", 1, 1}},
                     "textures/a.dds and textures\\a.dds name the same file"},
        RefusedNames{"DotAndDoubledSeparators", {{"textures\\a.dds", 1, 0}, {"textures\\.\\\\A.DDS", 1, 1}},
                     "textures\\.\\\\a.dds and textures\\a.dds name the same file"},
        RefusedNames{"NameTooLongForItsTemporaryFile",
                     {{"icons\\a.tga", 1, 0}, {"textures\\" + LONG_STEM + ".dds", 1, 1}},
                     "textures\\" + LONG_STEM + ".dds is too long for the file system"}),
    [](const auto& test) { return std::string(test.param.label); });

TEST_F(ArchiveTools, ExtractRefusesAReadOnlyFileEvenWithOverwrite) {
    dir.WriteFile("test.bsa", ExampleArchive());
    dir.WriteFile("Icons/b.tga", "mine");
    // Removes write permission for owner, group and others, so the file counts as read-only for
    // whoever runs the test.
    fs::permissions(dir.path() / "Icons/b.tga", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // Without --to the target is the folder given by -C, so the message shows Icons\b.tga without
    // a folder in front.
    const test::CliRun run = Run("extract test.bsa --overwrite");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "ERROR: Icons\\b.tga is read-only\n1 problems found, nothing extracted\n");
    EXPECT_EQ(dir.ReadFile("Icons/b.tga"), "mine");
    EXPECT_FALSE(fs::exists(dir.path() / "Meshes"));
}

TEST_F(ArchiveTools, ExtractRefusesADamagedArchiveWithVerifysLines) {
    auto items = ExampleItems();
    // The last byte would be at 31 + 30 = 61 of 60. List accepts such an archive, so extract has
    // to make verify's check itself before it creates x.
    items[2].offset = 31;
    dir.WriteFile("test.bsa", BuildArchive(items, std::string(60, 'd')));
    const test::CliRun run = Run("extract test.bsa --to x");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out,
              "ERROR: The data of textures\\a.dds lies past the end of the archive\n"
              "1 problems found, nothing extracted\n");
    EXPECT_FALSE(fs::exists(dir.path() / "x"));
}

TEST_F(ArchiveTools, ExtractTakesAnArchiveOutOfHashOrderAndWritesIntoTheCurrentFolder) {
    auto items = ExampleItems();
    std::swap(items[0], items[1]);
    // With seed 0, the byte at offset k of the data has the value k, so each file's expected
    // content is FileBytes(size, offset): meshes\x.nif has 20 bytes from seed 10. The wrong order
    // does not matter, since every entry carries its own offset.
    dir.WriteFile("test.bsa", BuildArchive(items, test::FileBytes(60, 0)));
    const test::CliRun run = Run("extract test.bsa");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(dir.ReadFile("Icons/b.tga"), test::FileBytes(10, 0));
    EXPECT_EQ(dir.ReadFile("Meshes/x.nif"), test::FileBytes(20, 10));
    EXPECT_EQ(dir.ReadFile("Textures/a.dds"), test::FileBytes(30, 30));
    EXPECT_THAT(run.out, HasSubstr("3 files extracted to .\n"));
}

TEST_F(ArchiveTools, TheSampleModPacksListsVerifiesAndExtractsToTheSameBytes) {
    fs::copy(fs::path(ZV_SOURCE_DIR) / "examples/sample-mod", dir.path(), fs::copy_options::recursive);
    ASSERT_EQ(Run("bsa out.bsa").exitCode, 0);
    EXPECT_EQ(Run("list out.bsa").exitCode, 0);
    const test::CliRun verify = Run("verify out.bsa --against .");
    EXPECT_EQ(verify.exitCode, 0) << verify.out;
    ASSERT_EQ(Run("extract out.bsa --to x").exitCode, 0);
    std::size_t compared = 0;
    for (const char* folder : {"Icons", "Textures", "Meshes"})
        for (const auto& entry : fs::recursive_directory_iterator(dir.path() / folder)) {
            if (!entry.is_regular_file()) continue;
            // generic_string gives forward slashes on every platform, which Extracted needs to
            // find the end of the folder name.
            const std::string relative = fs::relative(entry.path(), dir.path()).generic_string();
            EXPECT_EQ(test::ReadBytes(dir.path() / "x" / Extracted(relative)), test::ReadBytes(entry.path())) << relative;
            ++compared;
        }
    // Guards against a pass without any comparison, should the sample folders turn out nearly
    // empty.
    EXPECT_GT(compared, 10u);
}

// A Ui that runs a change when a given list line arrives, and shows boxes on stderr.
struct ChangingUi : test::RecordingUi {
    std::string when;
    std::function<void()> change;
    // The change runs before the line is recorded and before the caller goes on, which ties it to
    // a fixed point of the extraction. The text must match the whole line, including the two
    // spaces and the size.
    void AddListLine(std::string_view text) override {
        if (text == when) change();
        RecordingUi::AddListLine(text);
    }
    // EXPECT_EXIT compares its pattern with the child's stderr, so the box text has to be printed
    // there. Returning IDOK stands for a user who confirms, and the run never waits for input.
    int ShowMessageBox(unsigned, const std::string& text, const std::string&) override {
        std::fprintf(stderr, "%s\n", text.c_str());
        return IDOK;
    }
};

TEST_F(ArchiveTools, AFolderThatCannotBeMadeEndsTheExtractionAtItsTurnAndLeavesNoFile) {
    // Enough files that several threads write them; the folder of b is made when its first
    // file's turn comes, after every file of a is written, and none of c is started.
    dir.MakeModFolders();
    for (const char* folder : {"a", "b", "c"})
        for (int i = 0; i < 120; ++i) {
            char name[48];
            // Three digits make the order of the names equal the order of the numbers, so m119 is
            // the last file of folder a. Its size is 119 % 5 + 1 = 5 bytes, as the awaited line
            // says.
            std::snprintf(name, sizeof name, "Meshes/%s/m%03d.nif", folder, i);
            dir.WriteFile(name, test::FileBytes(static_cast<std::uint32_t>(i % 5 + 1), 7));
        }
    ASSERT_EQ(Run("bsa out.bsa").exitCode, 0);
    // The extraction ends its process with exit code 1, so it runs in a child process; the parent
    // can then look at the files it left on disk.
    EXPECT_EXIT(
        {
            ChangingUi ui;
            ui.when = "Extracting meshes\\a\\m119.nif  (5 bytes)";
            ui.change = [&] { dir.WriteFile("x/Meshes/b", "a file where the folder b goes"); };
            test::UiScope scope(ui);
            ExtractBsaArchive((dir.path() / "out.bsa").string(), (dir.path() / "x").string(), false);
        },
        ExitedWithCode(1), HasSubstr("Cannot create folder " + (dir.path() / "x").string() + "\\Meshes\\b\\"));
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "x"))
        left.push_back(fs::relative(entry.path(), dir.path()).generic_string());
    std::sort(left.begin(), left.end());
    // The entry x/Meshes/b is the file put there by the change. The files already written to a are
    // gone again, though their folder remains, and c was never made.
    EXPECT_EQ(left, (std::vector<std::string>{"x/Meshes", "x/Meshes/a", "x/Meshes/b"}));
}

// Every regular file below a folder, as paths relative to the test's folder.
std::vector<std::string> FilesBelow(const fs::path& root, const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), root).generic_string());
    // Directory iteration has no fixed order, so the paths are sorted to make comparisons
    // repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(ArchiveTools, AFullDiskEndsTheExtractionAtTheFileThatDoesNotFitAndLeavesNoFile) {
    if (!test::FileSizeLimit::Supported()) GTEST_SKIP() << test::NO_FILE_SIZE_LIMIT;
    dir.MakeModFolders();
    dir.WriteFile("Icons/a.tga", "icon");
    dir.WriteFile("Meshes/m.nif", test::FileBytes(20, 3));
    // Against the limit of 4096 bytes below, the 4 and 20 bytes of the first two files fit and
    // only this one fails, after the others have had their turn.
    dir.WriteFile("Textures/big.dds", std::string(300000, 'b'));
    // Packing happens before the limit is set, because the archive itself is larger than 300000
    // bytes. The limit then applies only inside the child process.
    ASSERT_EQ(Run("bsa out.bsa").exitCode, 0);
    EXPECT_EXIT(
        {
            ChangingUi ui;
            test::UiScope scope(ui);
            const test::FileSizeLimit limit(4096);
            ExtractBsaArchive((dir.path() / "out.bsa").string(), (dir.path() / "x").string(), false);
        },
        ExitedWithCode(1), HasSubstr("Cannot write file " + (dir.path() / "x").string() + "\\Textures\\big.dds\n"));
    EXPECT_EQ(FilesBelow(dir.path(), dir.path() / "x"), std::vector<std::string>{});
}

// A file that appears at a target while the archive is extracted (the target was free when the
// extraction was planned): never replaced, read-only or not; the run ends naming it and takes
// back what it wrote.
struct AppearingFile {
    const char* label;
    bool readOnly;
    int exitCode;
    // A bare file name; the test looks for it below x/Icons when it builds the expected message.
    const char* failed;  // the file named by the message that ends the run, or none
};

void PrintTo(const AppearingFile& c, std::ostream* os) { *os << c.label; }

class AppearingTarget : public ArchiveTools, public ::testing::WithParamInterface<AppearingFile> {};

TEST_P(AppearingTarget, IsNeverReplaced) {
    const AppearingFile& c = GetParam();
    dir.MakeModFolders();
    dir.WriteFile("Icons/a.tga", "icon");
    dir.WriteFile("Meshes/m.nif", "mesh");
    dir.WriteFile("Textures/t.dds", "texture");
    ASSERT_EQ(Run("bsa out.bsa").exitCode, 0);
    const fs::path x = dir.path() / "x";
    EXPECT_EXIT(
        {
            ChangingUi ui;
            bool changed = false;
            ui.when = "Extracting textures\\t.dds  (7 bytes)";
            ui.change = [&] {
                // Lets the child tell whether the awaited line ever came. If the extraction
                // returns at all, the child exits with 0 or 4, and neither equals the 1 that both
                // cases expect.
                changed = true;
                for (const char* name : {"Icons/a.tga", "Meshes/m.nif"}) {
                    // Both files belong to folders whose turn comes before the texture's, so the
                    // conflict shows up at targets that the extraction has already dealt with in
                    // its list.
                    dir.WriteFile(("x/" + std::string(name)), "theirs");
                    // The permission is set after the write, since a read-only file could not be
                    // written to.
                    if (c.readOnly) fs::permissions(x / name, fs::perms::owner_read);
                }
            };
            test::UiScope scope(ui);
            const OperationStatus status = ExtractBsaArchive((dir.path() / "out.bsa").string(), x.string(), false);
            std::exit(status == OperationStatus::Completed && changed ? 0 : 4);
        },
        // The first failure in the archive's data order (icons first) ends the run.
        ExitedWithCode(c.exitCode),
        HasSubstr(c.failed != nullptr ? "Cannot write file " + (x / "Icons" / c.failed).string() + "\n" : ""));
    // Read by the parent after the child has ended: taking back the extraction's own files must
    // not remove these two.
    EXPECT_EQ(test::ReadBytes(x / "Icons/a.tga"), "theirs");
    EXPECT_EQ(test::ReadBytes(x / "Meshes/m.nif"), "theirs");
    // All or nothing: the file put in its own folder meanwhile, and the folder, are taken back.
    EXPECT_FALSE(fs::exists(x / "Textures"));
    // Names with ".zvtmp" are the extraction's temporary files, and a stopped run must leave none
    // of them behind.
    for (const std::string& file : FilesBelow(dir.path(), x))
        EXPECT_EQ(file.find(".zvtmp"), std::string::npos) << file;
}

// Both cases expect the same end, since a writable file that appears is protected just as a
// read-only one is.
INSTANTIATE_TEST_SUITE_P(Cases, AppearingTarget,
                         ::testing::Values(AppearingFile{"Writable", false, 1, "a.tga"},
                                           AppearingFile{"ReadOnly", true, 1, "a.tga"}));

}  // namespace
}  // namespace zv
