// The "Create BSA archive" command from end to end: list lines, log, archive, the refusals.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "log/message_log.h"
#include "bsa/bsa_fixture.h"
#include "bsa/bsa_layout.h"
#include "operations/operations.h"
#include "platform/fs.h"
#include "resources/file_list.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "support/low_limits.h"

namespace zv {
namespace {

using ::testing::ElementsAre;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

// Calls CreateBsaArchive in the test process and compares what it leaves behind: list lines,
// message boxes, log and archive bytes. Runs that return a status go through the fixture, which
// records the user interface. Fatal errors end the process, so those tests run the command in a
// child process with EXPECT_EXIT, match its stderr, and then inspect the files it left on disk.
// Later tests hook into a list line or a file write to change files at a chosen moment of the run.
constexpr const char* INSIDE_MESSAGE = "BSA archive cannot be created inside the Icons, Textures or Meshes folder";
// The command-line test spells out both texts again behind the program's name, so a change of
// wording has to be made there too.
constexpr const char* NO_FILES_MESSAGE = "BSA archive cannot be create - no resource files found";

// Each test starts with the mod folders made but no resource files in them; a test that adds none
// gets the refusal for an empty mod.
class CreateBsa : public ::testing::Test {
protected:
    CreateBsa() { dir.MakeModFolders(); }

    // The recording interface is in place only during the call. Tests of fatal errors call
    // CreateBsaArchive directly instead, because the text they match has to reach the child's
    // stderr.
    OperationStatus Run(const std::string& path) {
        test::UiScope scope(ui);
        return CreateBsaArchive(path);
    }

    // Archive names are given relative and the results are looked up below this folder, so it has
    // to be the current directory while a test runs.
    test::TempDir dir;
    test::RecordingUi ui;
};

TEST_F(CreateBsa, PacksTheThreeFoldersValidatesAndLists) {
    test::WriteExampleFiles(dir);
    dir.WriteFile("Plugins/mod.esp", "TES3");       // plugins are not packed
    dir.WriteFile("Textures/.hidden.dds", "hidden");  // nor names that begin with a dot
    dir.WriteFile("zorvalith.log", "the previous run's log");
    ASSERT_EQ(Run("out.bsa"), OperationStatus::Completed);
    EXPECT_EQ(dir.ReadFile("out.bsa"), test::AsString(test::ExampleArchive()));
    EXPECT_THAT(ui.lines, ElementsAre("Creating BSA archive out.bsa:", "", "Adding icons\\b.tga  (10 bytes)",
                                      "Adding meshes\\x.nif  (20 bytes)", "Adding textures\\a.dds  (30 bytes)", "",
                                      "Validating BSA archive...",
                                      "Operation completed. Check zorvalith.log for results"));
    // The log is compared whole, which also proves that the previous run's text is gone. It
    // differs from the list: the buffer line and the archive listing appear only here, the closing
    // "Operation completed" line only in the list.
    EXPECT_EQ(dir.ReadFile("zorvalith.log"),
              test::Crlf(std::string("Creating BSA archive out.bsa:\n\n"
                                     "Allocating 100 bytes for the buffer\n"
                                     "Adding icons\\b.tga  (10 bytes)\n"
                                     "Adding meshes\\x.nif  (20 bytes)\n"
                                     "Adding textures\\a.dds  (30 bytes)\n"
                                     "\nValidating created archive\n\n") +
                         test::EXAMPLE_LISTING));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_FALSE(HasCurrentFile());
}

TEST_F(CreateBsa, TakesEveryFileOfTheFoldersPresent) {
    dir.WriteFile("Icons/Sub/A.TGA", "icon");
    dir.WriteFile("Meshes/readme.txt", "not a mesh");  // packed like any other file
    ASSERT_EQ(Run("Out.BSA"), OperationStatus::Completed);
    // The archive's own name keeps the case it was given, while the packed names are lowered.
    EXPECT_THAT(ui.lines, ElementsAre("Creating BSA archive Out.BSA:", "", "Adding icons\\sub\\a.tga  (4 bytes)",
                                      "Adding meshes\\readme.txt  (10 bytes)", "", "Validating BSA archive...",
                                      "Operation completed. Check zorvalith.log for results"));
    const std::string archive = dir.ReadFile("Out.BSA");
    // The length 16 is the 15 characters of the name plus its terminating zero; without it the
    // string would stop before the zero and the terminator would go unchecked.
    EXPECT_NE(archive.find(std::string("icons\\sub\\a.tga\0", 16)), std::string::npos);
    // The payloads end the file in listing order with nothing between them: 4 bytes "icon" and 10
    // bytes "not a mesh" make the last 14.
    EXPECT_EQ(archive.substr(archive.size() - 14), "iconnot a mesh");
}

TEST_F(CreateBsa, FilesInIconsOnlyMakeAnArchiveOfThoseAlone) {
    dir.WriteFile("Icons/a.tga", "aa");
    dir.WriteFile("Icons/Sub/B.tga", "bbb");
    ASSERT_EQ(Run("out.bsa"), OperationStatus::Completed);
    const std::string bytes = dir.ReadFile("out.bsa");
    const std::vector<std::uint8_t> image(bytes.begin(), bytes.end());
    BsaHeader header;
    std::vector<BsaFileEntry> entries;
    ASSERT_EQ(DecodeArchive(image, header, entries).status, BsaReadStatus::Valid);
    std::vector<std::string> names;
    for (const BsaFileEntry& e : entries) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ElementsAre("icons\\a.tga", "icons\\sub\\b.tga"));
    // The payload area starts after 12 bytes and the directory. Meshes and Textures exist but are
    // empty and add nothing, so "aa" and "bbb" are all it holds.
    EXPECT_EQ(bytes.substr(12 + header.DirectorySize()), "aabbb");
}

TEST_F(CreateBsa, NoResourceFilesShowsTheBoxAndWritesNoArchive) {
    // Neither file counts as a resource: one begins with a dot, the other lies outside the three
    // packed folders.
    dir.WriteFile("Textures/.only_hidden.dds", "x");
    dir.WriteFile("Plugins/mod.esp", "TES3");
    dir.WriteFile("zorvalith.log", "the previous run's log");
    EXPECT_EQ(Run("out.bsa"), OperationStatus::Refused);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(ui.boxes[0].text, NO_FILES_MESSAGE);
    EXPECT_THAT(ui.lines, ElementsAre("Creating BSA archive out.bsa:"));
    // This refusal comes after the log is opened, so the old text is lost, unlike the refusal of a
    // path inside a packed folder, which leaves the log alone.
    EXPECT_EQ(dir.ReadFile("zorvalith.log"), "");
    EXPECT_FALSE(fs::exists(dir.path() / "out.bsa"));
    EXPECT_FALSE(HasCurrentFile());
}

TEST_F(CreateBsa, MoreFilesThanOneListHoldsEndTheRunWhateverTheirFolders) {
    const test::LowLimits limits;
    // Neither folder alone reaches the limit; the three folders share one list.
    for (std::uint32_t i = 0; i < test::TEST_LIST_FILES / 2; ++i) dir.WriteFile("Icons/i" + std::to_string(i), "");
    // The <= adds one file more than the loop above. With an even limit of 10, say, Icons gets 5
    // files and Meshes 6, so only their sum, 11, is over it.
    for (std::uint32_t i = 0; i <= test::TEST_LIST_FILES / 2; ++i) dir.WriteFile("Meshes/m" + std::to_string(i), "");
    // The command ends its process, so it runs in a child. Changes to memory are lost with the
    // child, but files it writes stay and can be checked afterwards.
    EXPECT_EXIT(CreateBsaArchive("out.bsa"), ExitedWithCode(1),
                HasSubstr("Too many files inside Icons, Textures and Meshes\n\nDo not forget to check log file zorvalith.log"));
    EXPECT_FALSE(fs::exists(dir.path() / "out.bsa"));
}

// The archive paths that lie in a packed folder, however spelled, and some that do not.
struct PathCase {
    // A leading "ABS:" stands for the temporary folder, whose path is not known when the table is
    // built; the test replaces it.
    std::string path;
    bool inside;
    // Marks the cases that need the symbolic links made in SetUp; they are skipped where links
    // cannot be made.
    bool throughLink = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PathCase. A failing case then shows its path.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.path; }

// CreateBsa already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ArchivePath : public CreateBsa, public ::testing::WithParamInterface<PathCase> {
protected:
    void SetUp() override {
        test::WriteExampleFiles(dir);
        dir.MakeDir("Textures/sub");
        // Shares its first letters with Textures but is a different folder, which catches a check
        // that compares only the beginning of the path.
        dir.MakeDir("TexturesX");
        dir.MakeDir("Elsewhere");  // reached through a link inside Textures
        std::error_code noLinks;
        // A relative link target is resolved from the folder that holds the link, so "Textures"
        // works here. The second link lies inside Textures and needs an absolute target. It is
        // tried only if the first succeeded, so linksMade_ is true only when both exist.
        fs::create_directory_symlink("Textures", dir.path() / "Out", noLinks);
        if (!noLinks) fs::create_directory_symlink(dir.path() / "Elsewhere", dir.path() / "Textures/away", noLinks);
        linksMade_ = !noLinks;
        dir.WriteFile("zorvalith.log", "the previous run's log");
    }
    bool linksMade_ = false;
};

TEST_P(ArchivePath, InsideAPackedFolderIsRefusedBeforeAnythingIsWritten) {
    if (GetParam().throughLink && !linksMade_) GTEST_SKIP() << "this system makes no symbolic links";
    std::string path = GetParam().path;
    if (path.rfind("ABS:", 0) == 0) path = (dir.path() / path.substr(4)).string();
    // Taken after SetUp has written the old log, so a refused run that merely emptied or rewrote
    // the log would show up as a difference.
    const auto before = dir.Snapshot();
    const OperationStatus status = Run(path);
    // A path outside has to run to completion, which it can because SetUp wrote the example files;
    // with no files to pack it would be refused for another reason.
    if (!GetParam().inside) {
        EXPECT_EQ(status, OperationStatus::Completed);
        EXPECT_TRUE(ui.boxes.empty());
        return;
    }
    EXPECT_EQ(status, OperationStatus::Refused);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(ui.boxes[0].text, INSIDE_MESSAGE);
    EXPECT_TRUE(ui.lines.empty());
    EXPECT_EQ(dir.Snapshot(), before) << "the log and the folders stay as they were";
}

// Paths are judged by where they lead, not by how they begin: "Textures\..\out.bsa" ends in the
// mod folder and is allowed, while "Plugins\..\Meshes\out.bsa" ends in Meshes and is refused. Case
// and the kind of slash make no difference on any platform.
const PathCase PATH_CASES[] = {
    {"Textures\\out.bsa", true},
    {"textures/out.bsa", true},
    {"TEXTURES\\SUB\\out.bsa", true},
    {"Icons\\new\\deeper\\out.bsa", true},  // folders that do not exist yet
    {".\\Meshes\\out.bsa", true},
    {"Plugins\\..\\Meshes\\out.bsa", true},
    {"Out\\out.bsa", true, true},  // a link to Textures
    {"Textures\\away\\out.bsa", true, true},  // a link inside Textures to a folder outside
    {"Textures\\away\\new\\out.bsa", true, true},
    {"Textures", true},      // the folder itself
    {"Textures\\", true},
    {"Meshes\\x.nif", true},  // a packed file
    {"ABS:ICONS/out.bsa", true},
    {"out.bsa", false},
    {"Textures\\..\\out.bsa", false},
    {"Plugins\\out.bsa", false},
    {"TexturesX\\out.bsa", false},
    {"ABS:out.bsa", false},
};

INSTANTIATE_TEST_SUITE_P(Spellings, ArchivePath, ::testing::ValuesIn(PATH_CASES));

TEST_F(CreateBsa, CollisionEndsTheRunBeforeTheArchiveIsCreated) {
    // With "meshes\" in front, both names are 32 characters long. They differ only in "wall" and
    // "rock" trading places within the first 16; the second half is "tile_001_big.nif" in both.
    dir.WriteFile("Meshes/wallrock_tile_001_big.nif", "1");
    dir.WriteFile("Meshes/rockwall_tile_001_big.nif", "2");
    EXPECT_EXIT(CreateBsaArchive("out.bsa"), ExitedWithCode(1),
                HasSubstr("Please rename one of the files.\n\nDo not forget to check log file zorvalith.log"));
    EXPECT_FALSE(fs::exists(dir.path() / "out.bsa"));
    EXPECT_THAT(dir.ReadFile("zorvalith.log"), HasSubstr("\r\nERROR: Hash map collision between meshes\\"));
}

TEST_F(CreateBsa, EveryCollisionIsListedOnceInHashOrderBeforeTheRunEnds) {
    // Two aligned four-byte groups of the first half swapped keep hash1; the second halves match.
    for (const char* tile : {"tile_001", "tile_002", "tile_003"}) {
        // "meshes\x" fills the first 8 characters, so the two groups sit at 8 to 11 and 12 to 15,
        // and the 16 characters of the tile name make up the second half. The three tiles give
        // three separate colliding pairs.
        dir.WriteFile(std::string("Meshes/xBBBBAAAA") + tile + "_big.nif", "1");
        dir.WriteFile(std::string("Meshes/xAAAABBBB") + tile + "_big.nif", "2");
    }
    dir.WriteFile("Meshes/fine.nif", "3");
    dir.WriteFile("out.bsa", "the previous archive");
    // The fatal message names only the first pair; the log lists all three. Each pair starts with
    // the xaaaa name although the xBBBB file is written first.
    EXPECT_EXIT(CreateBsaArchive("out.bsa"), ExitedWithCode(1),
                HasSubstr("Hash map collision between meshes\\xaaaabbbbtile_001_big.nif and "
                          "meshes\\xbbbbaaaatile_001_big.nif. Please rename one of the files."));
    EXPECT_EQ(dir.ReadFile("out.bsa"), "the previous archive");
    const std::string log = dir.ReadFile("zorvalith.log");
    // One unbroken block with a blank line at either end: a pair missing, repeated or out of order
    // would break the match.
    const std::string expected = test::Crlf(
        "\nERROR: Hash collision between meshes\\xaaaabbbbtile_001_big.nif and meshes\\xbbbbaaaatile_001_big.nif\n"
        "ERROR: Hash collision between meshes\\xaaaabbbbtile_002_big.nif and meshes\\xbbbbaaaatile_002_big.nif\n"
        "ERROR: Hash collision between meshes\\xaaaabbbbtile_003_big.nif and meshes\\xbbbbaaaatile_003_big.nif\n\n");
    EXPECT_THAT(log, HasSubstr(expected));
    EXPECT_THAT(log, Not(HasSubstr("Adding")));
}

// Files whose paths differ only in case have one name in the archive: the collision names both
// as they are listed, not one lower-case name twice.
TEST_F(CreateBsa, CaseTwinsAreNamedAsListedInTheCollision) {
    dir.WriteFile("Textures/du/a.dds", "lower");
    dir.WriteFile("Textures/DU/a.dds", "upper");
    // Where case is folded, the second write replaces the first file, so this reads "upper" and
    // there are no twins to test.
    if (dir.ReadFile("Textures/du/a.dds") != "lower") GTEST_SKIP() << "the file system folds case";
    EXPECT_EXIT(CreateBsaArchive("out.bsa"), ExitedWithCode(1), HasSubstr("Please rename one of the files."));
    const std::string log = dir.ReadFile("zorvalith.log");
    // Either twin may come first, but the list line and the fatal message have to agree on the
    // order.
    const bool upperFirst = log.find("Textures\\DU\\a.dds and") != std::string::npos;
    const std::string pair = upperFirst ? "Textures\\DU\\a.dds and Textures\\du\\a.dds" : "Textures\\du\\a.dds and Textures\\DU\\a.dds";
    EXPECT_THAT(log, HasSubstr("ERROR: Hash collision between " + pair + "\r\n"));
    EXPECT_THAT(log, HasSubstr("ERROR: Hash map collision between " + pair + ". Please rename one of the files."));
    EXPECT_FALSE(fs::exists(dir.path() / "out.bsa"));
}

TEST_F(CreateBsa, NamesOutsidePlainAsciiAreWarnedOfAndPacked) {
    dir.WriteFile("Textures/caf\xC3\xA9.dds", "x");
    dir.WriteFile("Textures/plain.dds", "y");
    ASSERT_EQ(Run("out.bsa"), OperationStatus::Completed);
    // The accented letter is two bytes in UTF-8. The warning shows the path as listed, with its
    // capital T, not the lowered name. The count below takes in all warnings, so plain.dds must
    // cause none.
    EXPECT_EQ(std::count(ui.lines.begin(), ui.lines.end(), "WARNING: The name Textures\\caf\xC3\xA9.dds is not plain ASCII"), 1);
    EXPECT_EQ(std::count_if(ui.lines.begin(), ui.lines.end(),
                            [](const std::string& line) { return line.rfind("WARNING", 0) == 0; }),
              1);
    EXPECT_THAT(dir.ReadFile("zorvalith.log"), HasSubstr("WARNING: The name Textures\\caf\xC3\xA9.dds is not plain ASCII\r\n"));
}

TEST_F(CreateBsa, AReadOnlyArchiveIsRefusedAtTheOpenStepBeforeAnyFileIsCopied) {
    test::WriteExampleFiles(dir);
    dir.WriteFile("out.bsa", "the previous archive");
    // Takes the write permission from owner, group and others, so that opening the existing
    // archive for writing fails.
    fs::permissions(dir.path() / "out.bsa", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EXIT(CreateBsaArchive("out.bsa"), ExitedWithCode(1), HasSubstr("Cannot open file out.bsa\n"));
    EXPECT_EQ(dir.ReadFile("out.bsa"), "the previous archive");
    EXPECT_THAT(dir.ReadFile("zorvalith.log"), Not(HasSubstr("Adding")));
}

// A Ui that changes a file on disk when a given list line arrives, and shows boxes on stderr.
struct AlteringUi : test::RecordingUi {
    std::string when;
    std::function<void()> change;
    void AddListLine(std::string_view text) override {
        // The change runs before the line is passed on, so the command cannot continue until the
        // file on disk is altered. An empty function is skipped, since calling it would throw;
        // such an object only sends boxes to stderr.
        if (change && text == when) change();
        RecordingUi::AddListLine(text);
    }
    int ShowMessageBox(unsigned, const std::string& text, const std::string&) override {
        // EXPECT_EXIT matches the child's stderr, so the text of a box has to be printed there to
        // be seen by the test.
        std::fprintf(stderr, "%s\n", text.c_str());
        return IDOK;
    }
};

// Binary mode keeps every byte as given on all platforms, and opening with "w" empties the file
// first, so no old tail remains.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::FILE* f = std::fopen(file.string().c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

TEST_F(CreateBsa, APayloadChangedInTheArchiveBeforeReadBackEndsTheRun) {
    test::WriteExampleFiles(dir);
    const fs::path archive = dir.path() / "out.bsa";
    const fs::path source = dir.path() / "Textures/a.dds";
    EXPECT_EXIT(
        {
            AlteringUi altering;
            altering.when = "Validating BSA archive...";
            altering.change = [&] {
                // Runs when the validation line arrives: the archive is written but not yet read
                // back. The payload is found by searching for the source's bytes.
                std::string bytes = test::ReadBytes(archive);
                const std::size_t at = bytes.find(test::ReadBytes(source));
                // Aborting does not give exit code 1, so a payload that is not found fails the
                // test instead of letting it pass for the wrong reason.
                if (at == std::string::npos) std::abort();
                // The example file has 30 bytes, so offset 17 lies inside the payload. With the
                // size unchanged, only a comparison of contents can notice it.
                bytes[at + 17] ^= 0x01;  // same size, one bit apart
                WriteBytes(archive, bytes);
            };
            test::UiScope scope(altering);
            CreateBsaArchive("out.bsa");
        },
        ExitedWithCode(1), HasSubstr("BSA archive out.bsa does not hold the bytes of textures\\a.dds"));
}

// Grows a source when the archive's first bytes are written: after every size is taken, before
// any source is read (sources are read ahead of the list lines that name them).
struct GrowingObserver : platform::ReplaceObserver {
    fs::path source;
    bool grown = false;
    void Wrote(const std::string& target, std::span<const std::uint8_t>) override {
        // Other files written during the run, such as the log, must not trigger the change, and
        // the flag lets it happen once however many writes the archive takes.
        if (grown || !target.ends_with("out.bsa")) return;
        grown = true;
        WriteBytes(source, test::ReadBytes(source) + "more");
    }
    bool BeforeReplace(const std::string&) override { return true; }
};

TEST_F(CreateBsa, ASourceThatGrowsAfterItsSizeIsTakenEndsTheRunAfterReadBack) {
    test::WriteExampleFiles(dir);
    // The observer is registered inside the child process, so it needs no removal and the other
    // tests never see it. The source goes from 30 to 34 bytes after 30 was recorded, and the
    // comparison after writing reports it.
    EXPECT_EXIT(
        {
            GrowingObserver growing;
            growing.source = dir.path() / "Textures/a.dds";
            platform::SetReplaceObserver(&growing);
            AlteringUi boxesOnStderr;  // alters nothing itself
            test::UiScope scope(boxesOnStderr);
            CreateBsaArchive("out.bsa");
        },
        ExitedWithCode(1), HasSubstr("BSA archive out.bsa does not hold the bytes of textures\\a.dds"));
}

// Removes a source when the archive's first bytes are written, before any source is read.
struct RemovingObserver : platform::ReplaceObserver {
    fs::path source;
    // Needs no flag against repeated writes: removing a file that is already gone returns false
    // and does not throw.
    void Wrote(const std::string& target, std::span<const std::uint8_t>) override {
        if (target.ends_with("out.bsa")) fs::remove(source);
    }
    bool BeforeReplace(const std::string&) override { return true; }
};

TEST_F(CreateBsa, ASourceGoneBeforeItIsReadEndsTheRunAtItsTurnAfterEveryFileBeforeIt) {
    // Enough files that they are read ahead in several batches on several threads.
    for (int i = 0; i < 300; ++i) {
        char name[32];
        // Three digits make name order equal number order, so m249 is added just before m250.
        std::snprintf(name, sizeof name, "Meshes/m%03d.nif", i);
        dir.WriteFile(name, test::FileBytes(static_cast<std::uint32_t>(i % 7 + 1), 3));
    }
    dir.WriteFile("Textures/big.dds", std::string(5 << 20, 't'));  // larger than a batch
    EXPECT_EXIT(
        {
            RemovingObserver removing;
            removing.source = dir.path() / "Meshes/m250.nif";
            platform::SetReplaceObserver(&removing);
            AlteringUi boxesOnStderr;
            test::UiScope scope(boxesOnStderr);
            CreateBsaArchive("out.bsa");
        },
        ExitedWithCode(1), HasSubstr("Can not open file meshes\\m250.nif"));
    const std::string log = dir.ReadFile("zorvalith.log");
    // The "Adding" line is written before the failure to read is reported, so the log shows m250
    // itself and then the error, but none of the files that follow it.
    const std::size_t last = log.find("Adding meshes\\m250.nif  (");
    ASSERT_NE(last, std::string::npos);
    EXPECT_NE(log.find("Adding meshes\\m249.nif  ("), std::string::npos);
    EXPECT_EQ(log.find("Adding", last + 1), std::string::npos) << "nothing is added after the missing source";
    EXPECT_NE(log.find("ERROR: Can not open file meshes\\m250.nif", last), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.path() / "out.bsa"));
}

TEST_F(CreateBsa, TheSameFilesGiveTheSameArchiveBytesOnEveryRun) {
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        dir.WriteFile("Textures/T" + n + "/f" + n + ".dds", test::FileBytes(static_cast<std::uint32_t>(i * 7), 3));
        // For i = 0 both sizes are 0, so empty files are part of the layout being fixed.
        dir.WriteFile("Meshes/m" + n + ".nif", test::FileBytes(static_cast<std::uint32_t>(i), 5));
    }
    dir.WriteFile("Icons/caf\xC3\xA9.tga", "x");
    ASSERT_EQ(Run("first.bsa"), OperationStatus::Completed);
    // Both archives lie in the mod folder itself, outside the three packed folders, so the second
    // run does not pack the first archive.
    ASSERT_EQ(Run("second.bsa"), OperationStatus::Completed);
    const std::string first = dir.ReadFile("first.bsa");
    EXPECT_EQ(first, dir.ReadFile("second.bsa"));
    // A digest of the bytes (64-bit FNV-1a) fixed once: the layout does not depend on the
    // platform, the compiler or the order of the folder walk.
    std::uint64_t digest = 0xCBF29CE484222325u;
    // The cast matters: where char is signed, a byte of 0x80 or more would be sign-extended and
    // change the upper bits of the digest, giving another value per platform.
    for (const char c : first) digest = (digest ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
    // Of these bytes 6241 are payload: 7 times 780 for the textures, 780 for the meshes and 1 for
    // the icon. A change to the test files or the layout changes the digest, and usually this size
    // with it.
    EXPECT_EQ(first.size(), 9299u);
    EXPECT_EQ(digest, 5983837365125258839u);
}

}  // namespace
}  // namespace zv
