// Writing archives: the byte layout, the log and list lines, sizes and offsets, and every fault
// that ends the run before or while the archive is written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "log/message_log.h"
#include "bsa/bsa_archive.h"
#include "bsa/bsa_fixture.h"
#include "bsa/bsa_layout.h"
#include "support/format_error_text.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

// Packs small files from a temporary folder into an archive and checks the resulting bytes, log
// lines and error messages. The work under test has two steps: building a BsaArchive takes the
// file sizes and lays out the entries, and Write() copies the data into place. WriteLogged runs
// both steps with the log open, and ReadBack and DataBlock then take the finished out.bsa apart.
// The fault tests call the two steps directly, sometimes changing files in between, and check what
// is left on disk. Relative names such as out.bsa rely on the fixture's folder being the current
// one.
class BsaWriter : public ::testing::Test {
protected:
    // Writes the archive of the listed files to out.bsa with the log at write.log; returns the
    // log's text.
    std::string WriteLogged(const std::vector<std::string>& files) {
        EXPECT_TRUE(OpenCurrentFile("write.log"));
        {
            // The scope ends before the log is closed, so ui receives lines only while the archive
            // is built and written.
            test::UiScope scope(ui);
            BsaArchive archive("out.bsa", files);
            archive.Write();
        }
        // The log is closed before it is read back, so that buffered lines have reached the file.
        EXPECT_TRUE(CloseCurrentFile());
        return dir.ReadFile("write.log");
    }

    // The entries that the reader finds in out.bsa.
    std::vector<BsaFileEntry> ReadBack() const {
        const std::string bytes = dir.ReadFile("out.bsa");
        const std::vector<std::uint8_t> image(bytes.begin(), bytes.end());
        BsaHeader header;
        std::vector<BsaFileEntry> entries;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a mismatch the entries are returned as they stand.
        EXPECT_EQ(DecodeArchive(image, header, entries).status, BsaReadStatus::Valid);
        return entries;
    }

    // The bytes of out.bsa's data block.
    std::string DataBlock() const {
        const std::string bytes = dir.ReadFile("out.bsa");
        const std::vector<std::uint8_t> image(bytes.begin(), bytes.end());
        const BsaHeader header = DecodeHeader(image);
        // The data begins after the 12-byte header and the directory. For the example archive that
        // is 12 + 100 = 112, which leaves 172 - 112 = 60 bytes of data.
        return bytes.substr(12 + header.DirectorySize());
    }

    test::TempDir dir;
    test::RecordingUi ui;
};

TEST_F(BsaWriter, ExampleArchiveMatchesTheLayoutByteForByte) {
    test::WriteExampleFiles(dir);
    const std::string log = WriteLogged(test::ExampleList());
    const std::string archive = dir.ReadFile("out.bsa");
    // 12 bytes of header, 100 of directory and 10 + 20 + 30 of data make 172.
    EXPECT_EQ(archive.size(), 172u);
    EXPECT_EQ(archive, test::AsString(test::ExampleArchive()));
    // The buffer has 100 bytes because the directory is larger than the largest file, which has
    // 30. The log's lines end in CR LF.
    EXPECT_EQ(log, test::Crlf("Allocating 100 bytes for the buffer\n"
                              "Adding icons\\b.tga  (10 bytes)\n"
                              "Adding meshes\\x.nif  (20 bytes)\n"
                              "Adding textures\\a.dds  (30 bytes)\n"));
    // The user interface gets the lines about files, without line ends; the line about the buffer
    // goes to the log alone.
    EXPECT_THAT(ui.lines, ElementsAre("Adding icons\\b.tga  (10 bytes)", "Adding meshes\\x.nif  (20 bytes)",
                                      "Adding textures\\a.dds  (30 bytes)"));
}

TEST_F(BsaWriter, BuildingLaysTheEntriesOutInHashOrder) {
    test::WriteExampleFiles(dir);
    const BsaArchive archive("out.bsa", test::ExampleList());
    EXPECT_EQ(archive.version, 0x100u);
    EXPECT_EQ(archive.fileCount, 3u);
    // The offset counts from the end of the header: 3 * 8 bytes of sizes and offsets, 3 * 4 of
    // name offsets and 13 + 12 + 15 of names with their terminators give 24 + 12 + 40 = 76. The
    // hashes add 3 * 8 and bring the directory to 100.
    EXPECT_EQ(archive.hashTableOffset, 76u);
    ASSERT_EQ(archive.entries.size(), 3u);
    // This order differs from the log's, where icons\b.tga comes before meshes\x.nif: the entries
    // follow the hashes, not the names.
    EXPECT_EQ(archive.entries[0].name, "meshes\\x.nif");
    EXPECT_EQ(archive.entries[1].name, "icons\\b.tga");
    EXPECT_EQ(archive.entries[2].name, "textures\\a.dds");
    EXPECT_FALSE(fs::exists(dir.path() / "out.bsa")) << "building writes nothing";
    // The filler is not zero, so a zero byte that FillDirectory forgot to write would show up in
    // the comparison.
    std::vector<std::uint8_t> buffer(100, 0xEE);
    archive.FillDirectory(buffer);
    const std::vector<std::uint8_t> expected = test::ExampleArchive();
    // Bytes 12 to 111 of the whole archive are the directory; the header in front of it is not
    // part of the buffer.
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(expected.begin() + 12, expected.begin() + 112));
}

TEST_F(BsaWriter, CapitalsAreStoredLowerCaseAndTheListedSpellingIsRead) {
    // A second folder whose name differs only in case: the lower-cased path cannot reach the file.
    dir.WriteFile("Textures/Sub/A.DDS", "upper");
    // Where case matters in paths, textures/sub holds b.dds but no a.dds, so reading through the
    // stored name would fail there.
    dir.WriteFile("textures/sub/b.dds", "other");
    WriteLogged({"Textures\\Sub\\A.DDS"});
    const std::vector<BsaFileEntry> entries = ReadBack();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "textures\\sub\\a.dds");
    EXPECT_EQ(entries[0].size, 5u);
    // The contents prove which file was read: "upper" comes from the listed spelling, "other" from
    // the second folder.
    EXPECT_EQ(DataBlock(), "upper");
    EXPECT_NE(dir.ReadFile("out.bsa").find("textures\\sub\\a.dds"), std::string::npos);
}

TEST_F(BsaWriter, EmptyFileSharesItsOffsetWithTheNext) {
    dir.WriteFile("Icons/a.dds", "");
    dir.WriteFile("Icons/b.dds", "12345");
    dir.WriteFile("Icons/c.dds", "678");
    // Listed out of name order on purpose. The expected data has b.dds before c.dds, so the order
    // of the list does not decide where the data goes.
    WriteLogged({"Icons\\c.dds", "Icons\\a.dds", "Icons\\b.dds"});
    std::vector<std::string> records;  // name, size and data offset of each entry, sorted
    for (const BsaFileEntry& e : ReadBack())
        records.push_back(e.name + " " + std::to_string(e.size) + " " + std::to_string(e.offset));
    // Sorting by name frees the comparison from the order of the entries in the directory, which
    // follows the hashes.
    std::sort(records.begin(), records.end());
    // a.dds takes no bytes, so b.dds starts at 0 as well, and c.dds follows its five bytes at 5.
    EXPECT_THAT(records, ElementsAre("icons\\a.dds 0 0", "icons\\b.dds 5 0", "icons\\c.dds 3 5"));
    EXPECT_EQ(DataBlock(), "12345678");
}

TEST_F(BsaWriter, BufferIsTheLargerOfDirectoryAndLargestFile) {
    dir.WriteFile("Meshes/big.nif", test::FileBytes(1000, 1));
    dir.WriteFile("Meshes/small.nif", "x");
    const std::string log = WriteLogged({"Meshes\\big.nif", "Meshes\\small.nif"});
    // The directory needs only 2 * 20 bytes plus 15 + 17 for the names, 72 in all, so big.nif with
    // its 1000 bytes sets the size.
    EXPECT_THAT(log, HasSubstr("Allocating 1000 bytes for the buffer\r\n"));
    // small.nif adds a single byte although the buffer holds 1000; writing the whole buffer for
    // each file would show here.
    EXPECT_EQ(DataBlock(), test::FileBytes(1000, 1) + "x");
}

TEST_F(BsaWriter, AnExistingArchiveIsReplacedWhole) {
    test::WriteExampleFiles(dir);
    // The old file is longer than the new archive's 172 bytes, so a tail left over from it would
    // break the comparison.
    dir.WriteFile("out.bsa", std::string(5000, 'o'));
    WriteLogged(test::ExampleList());
    EXPECT_EQ(dir.ReadFile("out.bsa"), test::AsString(test::ExampleArchive()));
}

TEST_F(BsaWriter, AnArchiveWithoutFilesIsTheHeaderAlone) {
    WriteLogged({});
    // Version 0x100 in little-endian order is 0, 1, 0, 0; the offset of the hash table and the
    // file count are both zero.
    EXPECT_EQ(dir.ReadFile("out.bsa"), test::AsString({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// What must hold after a fault: the previous archive as it was, no temporary file left.
void ExpectOldArchiveKept(const test::TempDir& dir) {
    EXPECT_EQ(dir.ReadFile("out.bsa"), "previous archive");
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".zvtmp"), std::string::npos) << entry.path();
}

TEST_F(BsaWriter, FaultsBeforeTheArchiveIsOpenedWriteNothing) {
    test::WriteExampleFiles(dir);
    dir.WriteFile("Meshes/wallrock_tile_001_big.nif", "1");
    dir.WriteFile("Meshes/rockwall_tile_001_big.nif", "2");
    dir.WriteFile("out.bsa", "previous archive");
    struct Case {
        std::vector<std::string> files;
        const char* message;
    };
    // The two colliding names differ only in the order of "wall" and "rock". The expected message
    // stops before the file name, so either of the two may be reported first.
    const Case cases[] = {
        {{"Icons\\b.tga", "Meshes\\wallrock_tile_001_big.nif", "Meshes\\rockwall_tile_001_big.nif"},
         "Hash map collision between meshes\\"},
        {{"Icons\\b.tga", "Icons\\Gone.TGA"}, "Cannot read file icons\\gone.tga\n"},
        {{"Icons\\b.tga", "Icons"}, "Cannot read file icons\n"},  // a folder has no file size
    };
    for (const Case& c : cases) {
        // Building and writing share one lambda, so the check holds whichever of the two steps
        // throws.
        EXPECT_THAT(test::FormatErrorText([&] { BsaArchive("out.bsa", c.files).Write(); }), HasSubstr(c.message)) << c.message;
        ExpectOldArchiveKept(dir);
    }
}

TEST_F(BsaWriter, FaultsWhileCopyingKeepThePreviousArchive) {
    test::WriteExampleFiles(dir);
    dir.WriteFile("out.bsa", "previous archive");
    // The file disappears between the listing and the copy.
    EXPECT_THAT(test::FormatErrorText([&] {
                    BsaArchive archive("out.bsa", test::ExampleList());
                    // The size was taken while the file still existed, so the fault appears only
                    // when Write() opens it.
                    fs::remove(dir.path() / "Textures/a.dds");
                    archive.Write();
                }),
                HasSubstr("Can not open file textures\\a.dds\n"));
    ExpectOldArchiveKept(dir);
    // The file shrinks between the listing and the copy.
    test::WriteExampleFiles(dir);
    EXPECT_THAT(test::FormatErrorText([&] {
                    BsaArchive archive("out.bsa", test::ExampleList());
                    // The entry was laid out for 20 bytes and the file now has 5. Storing fewer
                    // would leave the later offsets wrong, so the copy has to stop.
                    dir.WriteFile("Meshes/x.nif", "short");
                    archive.Write();
                }),
                HasSubstr("Cannot read file meshes\\x.nif\n"));
    ExpectOldArchiveKept(dir);
    // The archive's folder does not exist.
    EXPECT_THAT(test::FormatErrorText([] { BsaArchive("missing/out.bsa", test::ExampleList()).Write(); }),
                HasSubstr("Cannot open file missing/out.bsa\n"));
    // The archive's path is a folder: nothing is copied, the folder stays as it was.
    dir.WriteFile("Plugins/mod.esp", "TES3");
    // The missing "Adding" shows that the fault comes before the first file is copied.
    EXPECT_THAT(test::FormatErrorText([] { BsaArchive("Plugins", test::ExampleList()).Write(); }),
                AllOf(HasSubstr("Cannot open file Plugins\n"), Not(HasSubstr("Adding"))));
    EXPECT_EQ(dir.ReadFile("Plugins/mod.esp"), "TES3");
    ExpectOldArchiveKept(dir);
}

TEST_F(BsaWriter, DataReachingFourGibibytesIsRefusedBeforeWriting) {
    // Sparse files: only their sizes matter, nothing is read before the check.
    dir.WriteFile("Textures/a.dds", "");
    dir.WriteFile("Textures/b.dds", "");
    const std::vector<std::string> files = {"Textures\\a.dds", "Textures\\b.dds"};
    // Header, then 20 bytes for each file (12 for its records, 8 for its hash) and two names of 14
    // characters with a terminator: 12 + 40 + 30 = 82.
    const std::uint64_t directoryEnd = 12 + 2 * (12 + 8) + 2 * 15;
    const std::uint64_t limit = std::uint64_t{1} << 32;
    fs::resize_file(dir.path() / "Textures/a.dds", 1000);
    fs::resize_file(dir.path() / "Textures/b.dds", limit - directoryEnd - 1000 - 1);
    {
        // 82 + 1000 + 4294966213 = 4294967295 bytes, the largest total accepted. The archive is
        // only built, never written, so the test needs no 4 GiB of output.
        const BsaArchive fits("out.bsa", files);  // the archive's last byte at 4 GiB - 1
        EXPECT_EQ(fits.entries.size(), 2u);
    }
    // One byte more makes the total exactly 4294967296, which is already refused.
    fs::resize_file(dir.path() / "Textures/b.dds", limit - directoryEnd - 1000);
    EXPECT_THAT(test::FormatErrorText([&] { BsaArchive("out.bsa", files); }), HasSubstr("BSA archive would exceed 4 GiB"));
    // Cut to 32 bits this size would become 0, and with b.dds the total would seem to fit again.
    // The sizes must therefore be added up in 64 bits.
    fs::resize_file(dir.path() / "Textures/a.dds", limit);  // one file alone too large for 32 bits
    EXPECT_THAT(test::FormatErrorText([&] { BsaArchive("out.bsa", files); }), HasSubstr("BSA archive would exceed 4 GiB"));
    EXPECT_FALSE(fs::exists(dir.path() / "out.bsa"));
}

}  // namespace
}  // namespace zv
