// Reading an archive back: the header and directory checks, the hash validation, damaged
// archives, and the content listing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "log/message_log.h"
#include "bsa/bsa_archive.h"
#include "bsa/bsa_fixture.h"
#include "bsa/bsa_layout.h"
#include "support/format_error_text.h"
#include "support/corpus.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using test::AppendU32;
using test::ExampleArchive;

// Bytes of the example's header and directory; the data block follows them.
constexpr std::size_t EXAMPLE_DIRECTORY_END = 112;

// Stores the low byte first, so 0x200 at position 0 becomes 00 02 00 00. The four bytes must
// already exist in the image, since the index is not checked.
void SetU32(std::vector<std::uint8_t>& image, std::size_t position, std::uint32_t value) {
    for (std::size_t k = 0; k < 4; ++k) image[position + k] = static_cast<std::uint8_t>(value >> (8 * k));
}

// Drops the decoded header for tests that look only at the status and the entries.
BsaReadResult Decode(const std::vector<std::uint8_t>& image, std::vector<BsaFileEntry>& entries) {
    BsaHeader header;
    return DecodeArchive(image, header, entries);
}

// A one-file archive of the given stored name, its pair computed on the lower-case form.
std::vector<std::uint8_t> OneFileArchive(const std::string& storedName) {
    BsaFileEntry lower;
    lower.SetName(storedName);
    std::vector<std::uint8_t> a;
    AppendU32(a, 0x100);
    // The hash table offset counts from the end of the 12-byte header: 12 bytes of numbers for the
    // one file, the name and its zero byte. For "Icons\B.TGA" that is 12 + 11 + 1 = 24, so the
    // pair starts at byte 36.
    AppendU32(a, static_cast<std::uint32_t>(12 + storedName.size() + 1));
    AppendU32(a, 1);
    AppendU32(a, 3);  // size
    AppendU32(a, 0);  // data offset
    AppendU32(a, 0);  // name offset
    test::AppendText(a, storedName);
    a.push_back(0);
    AppendU32(a, lower.hash1);
    AppendU32(a, lower.hash2);
    test::AppendText(a, "abc");
    return a;
}

TEST(BsaDecode, ExampleArchiveGivesTheEntriesInDirectoryOrder) {
    std::vector<BsaFileEntry> entries;
    BsaHeader header;
    ASSERT_EQ(DecodeArchive(ExampleArchive(), header, entries).status, BsaReadStatus::Valid);
    EXPECT_EQ(header.version, 0x100u);
    // Three files take 3 * 12 = 36 bytes of sizes, offsets and name offsets, and the names with
    // their zero bytes take 13 + 12 + 15 = 40.
    EXPECT_EQ(header.hashTableOffset, 76u);
    EXPECT_EQ(header.fileCount, 3u);
    ASSERT_EQ(entries.size(), 3u);
    // Directory order is ascending hash1 (0x68731608, 0x6E6F631A, 0x741D1701), while the data lies
    // as icons, meshes, textures. That is why the offsets below do not ascend.
    const char* names[] = {"meshes\\x.nif", "icons\\b.tga", "textures\\a.dds"};
    const std::uint32_t sizes[] = {20, 10, 30};
    const std::uint32_t offsets[] = {10, 0, 30};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i].name, names[i]);
        EXPECT_EQ(entries[i].size, sizes[i]);
        EXPECT_EQ(entries[i].offset, offsets[i]);
    }
}

TEST(BsaDecode, EveryPrefixWithoutTheWholeDirectoryIsDamaged) {
    const std::vector<std::uint8_t> full = ExampleArchive();
    std::vector<BsaFileEntry> entries;
    for (std::size_t length = 0; length < full.size(); ++length) {
        // An exact-size copy, so that the sanitizer catches any read past the prefix.
        const std::vector<std::uint8_t> prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        // A prefix of 111 bytes lacks the last hash byte and is damaged. From 112 on the decoder
        // accepts the archive although data bytes are absent, because it does not compare sizes
        // and offsets with the file's length.
        const BsaReadStatus expected = length < EXAMPLE_DIRECTORY_END ? BsaReadStatus::Damaged : BsaReadStatus::Valid;
        EXPECT_EQ(Decode(prefix, entries).status, expected) << "prefix of " << length << " bytes";
    }
}

TEST(BsaDecode, DamagedDirectoriesAreReportedNeverReadPast) {
    struct Case {
        const char* label;
        void (*damage)(std::vector<std::uint8_t>&);
    };
    // The positions add up from the layout: 12 header bytes, 24 bytes of sizes and offsets, then
    // one 4-byte name offset per file. The names block is 40 bytes long, so 40 is the first offset
    // outside it. A file count of 0x20000000 makes 8 * n exactly 2^32, which is 0 in 32-bit
    // arithmetic.
    const Case cases[] = {
        {"name offset at the end of the names block",
         [](std::vector<std::uint8_t>& a) { SetU32(a, 12 + 24 + 4, 40); }},
        {"name offset far outside", [](std::vector<std::uint8_t>& a) { SetU32(a, 12 + 24 + 8, 0xFFFFFFFF); }},
        {"last name without its zero byte", [](std::vector<std::uint8_t>& a) { a[12 + 76 - 1] = 'x'; }},
        {"hash table inside the name offsets",
         [](std::vector<std::uint8_t>& a) {
             SetU32(a, 4, 20);  // H below 12 n, the file still long enough
         }},
        {"hash table offset beyond the file", [](std::vector<std::uint8_t>& a) { SetU32(a, 4, 0xCCCCCCCC); }},
        {"file count beyond the file", [](std::vector<std::uint8_t>& a) { SetU32(a, 8, 0x20000000); }},
        {"largest counts", [](std::vector<std::uint8_t>& a) {
             // Both sums with these values pass 32 bits: 12 + 0xFFFFFFFF would wrap round to 11
             // and look like a position inside the file.
             SetU32(a, 4, 0xFFFFFFFF);
             SetU32(a, 8, 0xFFFFFFFF);
         }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh image, so damage does not add up from one case to the
        // next.
        std::vector<std::uint8_t> image = ExampleArchive();
        c.damage(image);
        std::vector<BsaFileEntry> entries;
        EXPECT_EQ(Decode(image, entries).status, BsaReadStatus::Damaged) << c.label;
    }
}

TEST(BsaDecode, VersionAndHashFaults) {
    std::vector<BsaFileEntry> entries;
    std::vector<std::uint8_t> image = ExampleArchive();
    SetU32(image, 0, 0x200);
    EXPECT_EQ(Decode(image, entries).status, BsaReadStatus::UnsupportedVersion);

    image = ExampleArchive();
    // The hash table starts at 12 + 76 = 88; 8 bytes skip the first pair and 4 skip hash1, which
    // gives byte 100, the low byte of hash2. It turns from 0xCF into 0xCE.
    image[12 + 76 + 8 + 4] ^= 0x01;  // hash2 of the second entry, icons\b.tga
    const BsaReadResult result = Decode(image, entries);
    EXPECT_EQ(result.status, BsaReadStatus::HashMismatch);
    EXPECT_EQ(result.failedName, "icons\\b.tga");

    // A name offset that points at the last zero byte gives the empty name, whose pair differs.
    image = ExampleArchive();
    // 39 is the last offset inside the 40-byte names block, so the range check passes and only the
    // hash check can reject the entry.
    SetU32(image, 12 + 24, 39);
    EXPECT_EQ(Decode(image, entries).status, BsaReadStatus::HashMismatch);
}

TEST(BsaDecode, StoredCapitalsValidateAndAreKeptLowerCase) {
    std::vector<BsaFileEntry> entries;
    const BsaReadResult result = Decode(OneFileArchive("Icons\\B.TGA"), entries);
    ASSERT_EQ(result.status, BsaReadStatus::Valid);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "icons\\b.tga");
    EXPECT_EQ(entries[0].size, 3u);
}

TEST(BsaDecode, EmptyArchiveIsValid) {
    std::vector<std::uint8_t> image;
    // Version, hash table offset and file count: with no files, the 12-byte header is the whole
    // archive.
    for (std::uint32_t v : {0x100u, 0u, 0u}) AppendU32(image, v);
    std::vector<BsaFileEntry> entries;
    EXPECT_EQ(Decode(image, entries).status, BsaReadStatus::Valid);
    EXPECT_TRUE(entries.empty());
}

// Reading archive files, with the listing written to a log.
class BsaReader : public ::testing::Test {
protected:
    void WriteArchive(const std::vector<std::uint8_t>& bytes) const { dir.WriteFile("test.bsa", bytes); }

    // copy_file carries the source's permissions over, so a read-only corpus file would leave a
    // copy that later writes cannot replace. The owner's write permission is therefore added.
    void CopyCorpus(const char* name) const {
        std::filesystem::copy_file(test::CorpusFile(std::string("archives/") + name), dir.path() / "test.bsa",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(dir.path() / "test.bsa", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }

    // The listing of the archive at test.bsa, as the log file holds it.
    std::string Listing() const {
        // A method that returns a value cannot use ASSERT macros, so the checks here are EXPECT.
        // The log must be open before PrintContent runs and closed before it is read back, so that
        // no text is still held in a buffer.
        EXPECT_TRUE(OpenCurrentFile("listing.log"));
        {
            const BsaArchive archive("test.bsa");
            archive.PrintContent();
        }
        EXPECT_TRUE(CloseCurrentFile());
        return dir.ReadFile("listing.log");
    }

    // The tests open "test.bsa" by its relative name, so this folder has to be the current
    // directory while they run.
    test::TempDir dir;
};

TEST_F(BsaReader, ListsTheExampleArchiveExactly) {
    WriteArchive(ExampleArchive());
    // The log file ends its lines with CR LF, while the expected text is kept with LF only.
    EXPECT_EQ(Listing(), test::Crlf(test::EXAMPLE_LISTING));
}

TEST_F(BsaReader, ListsAnEmptyArchiveWithTheHeadingsOnly) {
    std::vector<std::uint8_t> image;
    for (std::uint32_t v : {0x100u, 0u, 0u}) AppendU32(image, v);
    WriteArchive(image);
    EXPECT_EQ(Listing(), test::Crlf("Archive content:\n\n"
                                    "    Offset     Size     Hash1    Hash2  Name\n"
                                    "---------- --------  -------- --------  --------------------------------------\n"));
}

TEST_F(BsaReader, ReadsTheRealArchive) {
    // The corpus check comes before the copy, because copy_file throws when its source is absent.
    ZV_REQUIRE_CORPUS("archives/read_test.bsa");
    CopyCorpus("read_test.bsa");
    const BsaArchive archive("test.bsa");
    EXPECT_EQ(archive.version, 0x100u);
    EXPECT_EQ(archive.fileCount, 2u);
    ASSERT_EQ(archive.entries.size(), 2u);
    EXPECT_EQ(archive.entries[0].name, "share\\license.txt");
    EXPECT_EQ(archive.entries[0].size, 574u);
    // Directory order and data order differ here: the second entry's data fills bytes 0 to 253 and
    // this one's follows at 254.
    EXPECT_EQ(archive.entries[0].offset, 254u);
    EXPECT_EQ(archive.entries[1].name, "characters\\character_0000.png");
    EXPECT_EQ(archive.entries[1].size, 254u);
    EXPECT_EQ(archive.entries[1].offset, 0u);
    // The data block ends the file: 12 + H + 8 n + every size.
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "test.bsa"),
              12u + archive.hashTableOffset + 8u * archive.fileCount + 574u + 254u);
}

TEST_F(BsaReader, RealDamagedArchivesAreFormatErrors) {
    ZV_REQUIRE_CORPUS("archives/invalid_exhausted.bsa");
    ZV_REQUIRE_CORPUS("archives/invalid_magic.bsa");
    CopyCorpus("invalid_exhausted.bsa");
    // The constructor already reads and checks the directory, so an unnamed temporary is enough to
    // raise the error.
    EXPECT_THAT(test::FormatErrorText([] { BsaArchive("test.bsa"); }), HasSubstr("BSA archive test.bsa is damaged"));
    std::filesystem::remove(dir.path() / "test.bsa");
    CopyCorpus("invalid_magic.bsa");
    // The version is printed in hexadecimal: 0x200 appears as 200.
    EXPECT_THAT(test::FormatErrorText([] { BsaArchive("test.bsa"); }), HasSubstr("Unsupported version 200 of the BSA file\n"));
}

TEST_F(BsaReader, FaultsAreFormatErrorsWithTheirMessage) {
    std::vector<std::uint8_t> image = ExampleArchive();
    image[12 + 76 + 8 + 4] ^= 0x80;
    WriteArchive(image);
    EXPECT_THAT(test::FormatErrorText([] { BsaArchive("test.bsa"); }), HasSubstr("Hash failed validation for icons\\b.tga\n"));
    EXPECT_THAT(test::FormatErrorText([] { BsaArchive("missing.bsa"); }), HasSubstr("Cannot open file missing.bsa\n"));
}

TEST_F(BsaReader, TruncatedFilesAreDamaged) {
    const std::vector<std::uint8_t> full = ExampleArchive();
    // 0, 4 and 11 end inside the header, 12 right after it, 40 among the name offsets (bytes 36 to
    // 47), and 100 and 111 inside the hash table (bytes 88 to 111).
    for (std::size_t length : {0, 4, 11, 12, 40, 100, 111}) {
        WriteArchive(std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length)));
        EXPECT_THAT(test::FormatErrorText([] { BsaArchive("test.bsa"); }), HasSubstr("BSA archive test.bsa is damaged"))
            << length << " bytes";
    }
}

}  // namespace
}  // namespace zv
