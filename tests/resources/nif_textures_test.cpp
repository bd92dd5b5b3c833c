// The NIF mesh list, the texture reference collector and the texture name rewriter.

#include "references/mesh_textures.h"
#include "support/rename_rewrites.h"
#include "support/format_error_text.h"
#include "resources/nif_textures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "log/message_log.h"
#include "support/corpus.h"
#include "support/nif_builder.h"
#include "support/process.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "tables/cfg_table.h"
#include "tables/tables.h"
#include "tables/xref_table.h"
#include "support/low_limits.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using test::BuildNif;
using test::NifTexture;

// Keeps one character per byte, zero bytes included, so whole meshes can be compared and searched
// as strings even though their length fields contain zeros.
std::string AsText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The log with its CR LF line ends turned into "\n".
std::string Unix(std::string text) {
    std::string out;
    // Drops each CR wherever it stands, not only before an LF, so a comparison made on this text
    // cannot tell where the log's CRs were.
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

// The tests set up the global tables Cfg and Xref directly, write meshes into a temporary mod
// folder, run the collector or the rewriter, and then look at the tables, the log and the mesh
// bytes. GoogleTest makes a new fixture object for each test, so the folder and the tables'
// lifetime object are not carried over from one test to the next.
class NifTest : public ::testing::Test {
protected:
    void SetUp() override { dir.MakeModFolders(); }

    // Adds a texture entry to the rename table and keeps the table sorted.
    void AddTexture(const std::string& original, const std::string& newName,
                    std::uint32_t renamedCount = 1) {
        // The limit is strict because the table stores names in fixed arrays that need room for a
        // terminator. A failed ASSERT leaves only this helper; the calling test goes on without
        // the entry.
        ASSERT_LT(original.size(), CFG_NAME_SIZE);
        ASSERT_LT(newName.size(), CFG_NAME_SIZE);
        // The index is used before the sort, since sorting can move the new entry elsewhere. The
        // default renamedCount of 1 stands for a texture whose file was renamed earlier; with 0
        // the rewriter logs its "Potential bug" warning.
        Cfg.entries[AppendCfgEntry(KIND_TEXTURES, original, newName)].renamedCount = renamedCount;
        SortCfgTable();
    }

    // The entry whose original name is given.
    const CfgEntry& Entry(const std::string& original) const {
        // The comparison is exact, including case. The returned reference points into the table,
        // so a later AddTexture, which sorts, can leave it showing a different entry.
        for (std::uint32_t i = 0; i < Cfg.count; ++i)
            if (original == Cfg.entries[i].originalName) return Cfg.entries[i];
        throw std::runtime_error("no entry " + original);
    }
    std::uint32_t IndexOf(const std::string& original) const {
        // The distance from the first entry is the index that Xref rows store in entryIndex. It
        // holds only until the next sort, so ask for it after the last AddTexture.
        return static_cast<std::uint32_t>(&Entry(original) - Cfg.entries.get());
    }

    // Runs the rewriter with the log open and returns what it logged.
    std::string Rename(const std::string& mesh) {
        // The log must be closed again before it is read back below. EXPECT is used because the
        // ASSERT macros cannot stand in a function that returns a value.
        EXPECT_TRUE(OpenCurrentFile(LOG_FILE_NAME));
        test::RenameMesh(mesh);
        EXPECT_TRUE(CloseCurrentFile());
        return Unix(dir.ReadFile(LOG_FILE_NAME));
    }

    std::string Mesh() const { return dir.ReadFile("Meshes/x.nif"); }

    TablesLifetime tables;
    test::TempDir dir;
};

// ---- The signature test and the mesh list ----

TEST(IsNifFileTest, AcceptsExactlyTheSignatureAtTheStart) {
    // The match is case-sensitive, must begin at byte 0 and needs all 22 characters of the
    // signature. A file shorter than that, even an empty one, gives false and not an error.
    const struct {
        const char* name;
        std::string bytes;
        bool nif;
    } cases[] = {
        {"exact", "NetImmerse File Format", true},
        {"with version", "NetImmerse File Format, Version 4.0.0.2\n", true},
        {"one short", "NetImmerse File Forma", false},
        {"other case", "netimmerse file format, Version 4.0.0.2\n", false},
        {"late", " NetImmerse File Format", false},
        {"empty", "", false},
        {"text", "just some notes about the meshes", false},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        dir.WriteFile("f.bin", c.bytes);
        EXPECT_EQ(IsNifFile("f.bin"), c.nif) << c.name;
    }
}

TEST(IsNifFileTest, UnreadableFileIsAFormatErrorNamingIt) {
    test::TempDir dir;
    // The message repeats the path just as the caller passed it, with its backslash. A file that
    // cannot be read is an error, unlike a readable file with other content, which gives plain
    // false.
    EXPECT_EQ(test::FormatErrorText([] { IsNifFile("Meshes\\missing.nif"); }), "Cannot read file Meshes\\missing.nif");
    EXPECT_EQ(test::FormatErrorFile([] { IsNifFile("Meshes\\missing.nif"); }), "Meshes\\missing.nif");
}

TEST_F(NifTest, MeshListHoldsOnlyFilesWithTheSignature) {
    const std::vector<std::uint8_t> nif = BuildNif({});
    dir.WriteFile("Meshes/a.nif", nif);
    dir.WriteFile("Meshes/sub/b.nif", nif);
    dir.WriteFile("Meshes/sub/deeper/c.NIF", nif);
    dir.WriteFile("Meshes/d.dat", nif);  // the content decides, not the extension
    dir.WriteFile("Meshes/readme.txt", "notes");
    dir.WriteFile("Meshes/fake.nif", "NetImmerse");
    dir.WriteFile("Meshes/sub/empty.nif", "");

    NifFileList recursive("Meshes", true);
    std::vector<std::string> items;
    for (std::uint32_t i = 0; i < recursive.count(); ++i) items.push_back(*recursive.Item(i));
    // Name order puts a.nif and d.dat ahead of the folder sub, and b.nif ahead of deeper. Index 2
    // is therefore Meshes\sub\b.nif, whose relative path below loses the leading "Meshes\".
    EXPECT_EQ(items, (std::vector<std::string>{"Meshes\\a.nif", "Meshes\\d.dat",
                                               "Meshes\\sub\\b.nif", "Meshes\\sub\\deeper\\c.NIF"}));
    EXPECT_EQ(recursive.RelativePath(2), "sub\\b.nif");
    EXPECT_EQ(recursive.Pattern(), "*.*");

    NifFileList flat("Meshes", false);
    // Only a.nif and d.dat lie directly in Meshes and carry the signature; readme.txt and fake.nif
    // lie there too but fail the test.
    EXPECT_EQ(flat.count(), 2u);

    FileList plain("Meshes", true);  // the start-up counts take every file
    EXPECT_EQ(plain.count(), 7u);
}

TEST_F(NifTest, OnlyNifFilesCountAgainstTheMeshListLimit) {
    const test::LowLimits limits;
    const std::vector<std::uint8_t> nif = BuildNif({});
    // The meshes alone fill the list to its lowered limit, so a single text file counted as well
    // would end the walk with the "Too many files" error.
    for (std::uint32_t i = 0; i < test::TEST_LIST_FILES; ++i)
        dir.WriteFile("Meshes/sub/" + std::to_string(i) + ".nif", nif);
    // These names start with digits and so sort before "sub": the walk turns down the 5000 text
    // files before it meets the first mesh.
    for (int i = 0; i < 5000; ++i) dir.WriteFile("Meshes/" + std::to_string(i) + ".txt", "notes");
    EXPECT_EQ(NifFileList("Meshes", true).count(), test::TEST_LIST_FILES);
}

TEST_F(NifTest, MeshListPassesOverALinkThatLeadsNowhere) {
    dir.WriteFile("Meshes/a.nif", BuildNif({}));
    std::error_code noLinks;
    // The overload with an error code reports failure without throwing, so a system that refuses
    // symbolic links leads to the skip below and not to a failed test.
    fs::create_symlink(dir.path() / "nowhere.nif", dir.path() / "Meshes" / "broken.nif", noLinks);
    if (noLinks) GTEST_SKIP() << "this system makes no symbolic links";
    test::RecordingUi ui;
    // The recording must be in place before the list is built, because the walk, and with it the
    // warning, happens inside the constructor.
    const test::UiScope scope(ui);
    const NifFileList meshes("Meshes", true);
    ASSERT_EQ(meshes.count(), 1u);
    EXPECT_EQ(*meshes.Item(0), "Meshes\\a.nif");
    EXPECT_EQ(ui.lines, (std::vector<std::string>{"WARNING! Skipped Meshes\\broken.nif - it is not a regular file"}));
}

// ---- The collector ----

TEST_F(NifTest, CollectorCountsEveryFormOfAKnownName) {
    AddTexture("a.dds", "a.dds");
    AddTexture("sub\\b.dds", "sub\\b.dds");
    AddTexture("zzz.dds", "zzz.dds");
    dir.WriteFile("Meshes/sub/x.nif",
                  BuildNif({{"Textures\\a.dds"},
                            {"TEXTURES\\a.dds"},
                            {"a.dds"},
                            {"a.tga"},                    // the stem rule of ".dds" entries
                            {"a.dds", true, "Named"},     // a named block (L = 5)
                            {"a.dds", true, "LongObjectName"},
                            {"a.dds", false},             // internal: not counted
                            {"", false},                  // internal, real layout
                            {"Textures\\sub\\b.dds"},
                            {"Texturessub\\b.dds"},       // no backslash after the prefix
                            {"unknown.dds"}}));

    // The first argument is the file to read, the second the text stored in each row. They are
    // separate so that rows can show the path relative to Meshes.
    CollectNifTextureRefs("Meshes\\sub\\x.nif", "sub\\x.nif");

    // The six are two spellings of the prefixed name, the bare name, a.tga through the stem rule,
    // and the two named blocks. The internal block with the same name adds nothing.
    EXPECT_EQ(Entry("a.dds").refCount, 6u);
    EXPECT_EQ(Entry("sub\\b.dds").refCount, 1u);
    EXPECT_EQ(Entry("zzz.dds").refCount, 0u);
    // Rows follow the order of the blocks in the mesh: six for a.dds, then the one for sub\b.dds.
    // Texturessub\b.dds adds none, because the prefix is removed only together with its backslash.
    ASSERT_EQ(Xref.count, 7u);
    for (std::uint32_t i = 0; i < Xref.count; ++i) {
        EXPECT_EQ(Xref.rows[i].entryIndex, IndexOf(i < 6 ? "a.dds" : "sub\\b.dds")) << i;
        EXPECT_EQ(Xref.rows[i].sourceKind, KIND_MESHES);
        EXPECT_STREQ(Xref.rows[i].text, "sub\\x.nif");
    }
}

// A stored name counts when it fits the table's 99 characters once one "Textures\" is removed;
// the ones that do not are passed over, also where the stem rule would match them.
TEST_F(NifTest, CollectorReadsNamesUpToTheLimitAfterThePrefix) {
    // 2 + 93 + 4 = 99 characters, the longest name that counts. One more character makes 100 and
    // is passed over, with or without the prefix.
    const std::string longest = "d\\" + std::string(93, 'n') + ".dds";
    ASSERT_EQ(longest.size(), 99u);
    const struct {
        std::string stored;
        std::uint32_t counted;
    } cases[] = {
        {longest, 1},
        {"Textures\\" + longest, 1},  // 108 characters, as the rewriter writes them
        {"tEXTURES\\" + longest, 1},
        {longest + "x", 0},
        {"Textures\\" + longest + "x", 0},
    };
    AddTexture(longest, longest);
    for (const auto& c : cases) {
        dir.WriteFile("Meshes/x.nif", BuildNif({{c.stored}}));
        // Emptying the reference table lets each case be judged by its own rows. The entry's
        // refCount is not reset and goes on adding up, which is why it is not checked here.
        Xref.count = 0;
        CollectNifTextureRefs("Meshes\\x.nif", "x.nif");
        EXPECT_EQ(Xref.count, c.counted) << c.stored.size() << " " << c.stored.substr(0, 12);
    }
}

TEST_F(NifTest, KeptNamesFromTheWalkCountTheSameWithoutReadingTheMeshAgain) {
    AddTexture("a.dds", "a.dds");
    AddTexture("sub\\b.dds", "sub\\b.dds");
    const std::vector<std::uint8_t> mesh =
        BuildNif({{"Textures\\a.dds"}, {"a.tga"}, {"a.dds", false}, {"sub\\b.dds", true, "Named"}, {"c.dds"}});
    dir.WriteFile("Meshes/x.nif", mesh);
    dir.WriteFile("Meshes/notes.txt", "not a mesh");
    // The cache has to exist before the list is built, because it is the walk in the list's
    // constructor that reads the mesh and leaves its names there.
    const MeshNamesCache cache;
    const NifFileList meshes("Meshes", true);
    ASSERT_EQ(meshes.count(), 1u);
    // The walk has read the mesh whole: the scans answer from what it kept, also once the file
    // is gone, and count what a read of the file counts.
    fs::remove(dir.path() / "Meshes" / "x.nif");
    for (int scan = 0; scan < 2; ++scan) {
        Xref.count = 0;
        // Each scan adds to refCount, so it is cleared along with the rows; otherwise the second
        // pass would find 4 and 2 where 2 and 1 are expected.
        for (std::uint32_t i = 0; i < Cfg.count; ++i) Cfg.entries[i].refCount = 0;
        CollectNifTextureRefs(*meshes.Item(0), meshes.RelativePath(0));
        // Textures\a.dds and a.tga make two. The internal block and the unknown c.dds add nothing,
        // so with the named sub\b.dds there are three rows.
        EXPECT_EQ(Entry("a.dds").refCount, 2u);
        EXPECT_EQ(Entry("sub\\b.dds").refCount, 1u);
        EXPECT_EQ(Xref.count, 3u);
    }
}

TEST_F(NifTest, CollectorAddsOneRowPerOccurrence) {
    // The collector looks for the original name, so an entry waiting to be renamed to b.dds is
    // still found as a.dds.
    AddTexture("a.dds", "b.dds");
    dir.WriteFile("Meshes/x.nif", BuildNif({{"a.dds"}, {"a.dds"}, {"a.dds"}}));
    dir.WriteFile("Meshes/y.nif", BuildNif({{"a.dds"}}));
    CollectNifTextureRefs("Meshes\\x.nif", "x.nif");
    CollectNifTextureRefs("Meshes\\y.nif", "y.nif");
    EXPECT_EQ(Entry("a.dds").refCount, 4u);
    // Three rows from x.nif and one from y.nif: a repeated name is not merged, and a second call
    // appends after the rows of the first. Rows 2 and 3 are the two sides of that border.
    ASSERT_EQ(Xref.count, 4u);
    EXPECT_STREQ(Xref.rows[2].text, "x.nif");
    EXPECT_STREQ(Xref.rows[3].text, "y.nif");
}

TEST_F(NifTest, CollectorCutsALongMeshPathInTheRow) {
    AddTexture("a.dds", "a.dds");
    dir.WriteFile("Meshes/x.nif", BuildNif({{"a.dds"}}));
    const std::string longText(150, 'm');
    CollectNifTextureRefs("Meshes\\x.nif", longText);
    ASSERT_EQ(Xref.count, 1u);
    // A text of 150 characters is shortened to 99 and not refused; the reference itself still
    // counts.
    EXPECT_EQ(std::string(Xref.rows[0].text), longText.substr(0, 99));
}

TEST_F(NifTest, CollectorStopsAtTheReferenceTableLimit) {
    const test::LowLimits limits;
    AddTexture("a.dds", "a.dds");
    dir.WriteFile("Meshes/x.nif", BuildNif({{"a.dds"}, {"a.dds"}}));
    // Setting the count stands in for a nearly full table. One free row for two references makes
    // the second overflow, which ends the program with exit code 1. EXPECT_EXIT runs that call in
    // a child process, so this one carries on.
    Xref.count = test::TEST_XREF - 1;
    EXPECT_EXIT(CollectNifTextureRefs("Meshes\\x.nif", "x.nif"), ::testing::ExitedWithCode(1),
                "Bug - XREF array is too small to handle data");
    Xref.count = test::TEST_XREF - 2;
    CollectNifTextureRefs("Meshes\\x.nif", "x.nif");  // exactly fills the table
    EXPECT_EQ(Xref.count, test::TEST_XREF);
}

// ---- Both operations ----

TEST_F(NifTest, NonNifFileIsIgnoredByBoth) {
    AddTexture("a.dds", "b.dds");
    // The text holds both a block name and a known texture name but lacks the signature at its
    // start. That alone makes both operations leave it alone, and the log does not even get its
    // "NIF File:" heading.
    const std::string text = "a.dds NiSourceTexture a.dds";
    dir.WriteFile("Meshes/x.nif", text);
    CollectNifTextureRefs("Meshes\\x.nif", "x.nif");
    EXPECT_EQ(Rename("Meshes\\x.nif"), "");
    EXPECT_EQ(Xref.count, 0u);
    EXPECT_EQ(Entry("a.dds").refCount, 0u);
    EXPECT_EQ(Mesh(), text);
}

TEST_F(NifTest, MissingMeshIsAFormatErrorNamingIt) {
    // Both operations say "Cannot open" where IsNifFile says "Cannot read" for a missing file.
    EXPECT_EQ(test::FormatErrorText([] { CollectNifTextureRefs("Meshes\\gone.nif", "gone.nif"); }),
              "Cannot open file Meshes\\gone.nif");
    EXPECT_EQ(test::FormatErrorText([] { test::RenameMesh("Meshes\\gone.nif"); }), "Cannot open file Meshes\\gone.nif");
}

// Every prefix of a mesh: blocks cut anywhere are passed over and nothing is read past the
// data (the sanitizer build checks the reads).
TEST_F(NifTest, TruncatedMeshesAreHandledWithinTheirData) {
    AddTexture("a.dds", "sub\\longer_name.dds");
    const std::vector<NifTexture> textures = {{"Textures\\a.dds"}, {"a.dds", true, "Named"}};
    const std::vector<std::uint8_t> full = BuildNif(textures);
    // Where each stored name ends in the full mesh.
    std::vector<std::size_t> nameEnds;
    const std::string fullText = AsText(full);
    for (std::size_t at = fullText.find("a.dds"); at != std::string::npos;
         at = fullText.find("a.dds", at + 1))
        nameEnds.push_back(at + 5);
    ASSERT_EQ(nameEnds.size(), 2u);

    // The range takes in the empty file and the whole mesh. Prefixes too short to hold the
    // signature follow the same rule: no names found and the bytes unchanged.
    for (std::size_t n = 0; n <= full.size(); ++n) {
        const std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<long>(n));
        dir.WriteFile("Meshes/x.nif", cut);
        Xref.count = 0;
        CollectNifTextureRefs("Meshes\\x.nif", "x.nif");
        std::uint32_t complete = 0;
        // A name counts as soon as its last byte is present, whether or not the rest of its block
        // follows. With n one below the first name's end, complete is 0; at that end it becomes 1.
        for (std::size_t end : nameEnds) complete += end <= n ? 1 : 0;
        ASSERT_EQ(Xref.count, complete) << "prefix " << n;

        // Each complete block's name becomes "Textures\\sub\\longer_name.dds" (28 characters).
        Rename("Meshes\\x.nif");
        // The stored names are 14 and 5 characters long, so they grow by 14 and 23. Name ends are
        // in ascending order, so the first "complete" items are the ones rewritten; the whole mesh
        // grows by 37.
        const std::size_t growth[] = {28 - 14, 28 - 5};
        std::size_t grown = 0;
        for (std::uint32_t i = 0; i < complete; ++i) grown += growth[i];
        ASSERT_EQ(Mesh().size(), n + grown) << "prefix " << n;
    }
}

// ---- The rewriter ----

TEST_F(NifTest, RewriterReplacesNamesThatGrowAndShrink) {
    AddTexture("sub\\a.dds", "sub\\much_longer_name.dds");
    AddTexture("long_texture_name.dds", "s.dds");
    AddTexture("other.dds", "other.dds");
    dir.WriteFile("Meshes/x.nif",
                  BuildNif({{"Textures\\sub\\a.dds"}, {"unknown.dds"}, {"long_texture_name.dds"}}));
    const std::size_t before = Mesh().size();

    const std::string log = Rename("Meshes\\x.nif");

    const std::string expected = AsText(BuildNif(
        {{"Textures\\sub\\much_longer_name.dds"}, {"unknown.dds"}, {"s.dds"}}));
    EXPECT_EQ(Mesh(), expected);
    // The first name grows by 15 and the third shrinks by 16, so the mesh ends one byte shorter.
    // The length fields keep their width and do not affect the size.
    EXPECT_EQ(static_cast<long>(Mesh().size()) - static_cast<long>(before), (33 - 18) + (5 - 21));
    EXPECT_EQ(log,
              "NIF File: Meshes\\x.nif\n"
              "RENAMED  sub\\a.dds                        -> Textures\\sub\\much_longer_name.dds\n"
              "SKIPPED  unknown.dds\n"
              "RENAMED  long_texture_name.dds            -> s.dds\n"
              "\n");
    // The rewriter counts the references it renames in refCount, just as the collector does.
    EXPECT_EQ(Entry("sub\\a.dds").refCount, 1u);
    EXPECT_EQ(Entry("long_texture_name.dds").refCount, 1u);
    EXPECT_EQ(Xref.count, 0u);  // the rewriter appends no rows
}

TEST_F(NifTest, RewriterFindsTheNameOfANamedBlock) {
    AddTexture("a.dds", "sub\\new.dds");
    // The object name "Named" comes before the file name and shifts it within the block. The
    // internal block keeps its a.dds and gets no log line, not even SKIPPED.
    dir.WriteFile("Meshes/x.nif", BuildNif({{"a.dds", true, "Named"}, {"a.dds", false}}));
    EXPECT_EQ(Rename("Meshes\\x.nif"),
              "NIF File: Meshes\\x.nif\nRENAMED  a.dds                            -> "
              "Textures\\sub\\new.dds\n\n");
    EXPECT_EQ(Mesh(), AsText(BuildNif({{"Textures\\sub\\new.dds", true, "Named"}, {"a.dds", false}})));
}

TEST_F(NifTest, RewriterWritesThePrefixOnlyForANameInASubfolder) {
    // The new name alone decides about the prefix. Textures\a.dds loses it when it becomes b.dds,
    // while a bare a.dds gains it when it becomes sub\b.dds.
    const struct {
        const char* stored;
        const char* original;
        const char* newName;
        const char* written;
    } cases[] = {
        {"Textures\\a.dds", "a.dds", "b.dds", "b.dds"},
        {"TEXTURES\\a.dds", "a.dds", "sub\\b.dds", "Textures\\sub\\b.dds"},
        {"a.dds", "a.dds", "sub\\b.dds", "Textures\\sub\\b.dds"},
        {"a.tga", "a.dds", "c.dds", "c.dds"},
        {"x.tga", "x.tga", "y.tga", "y.tga"},
        {"a.dds", "a.dds", "A.DDS", "A.DDS"},
        // An entry that keeps its name renames nothing: the stored name stays as it is.
        {"Textures\\a.dds", "a.dds", "a.dds", "Textures\\a.dds"},
        {"a.dds", "a.dds", "a.dds", "a.dds"},
        {"textures\\sub\\a.bmp", "sub\\a.dds", "sub\\a.dds", "textures\\sub\\a.bmp"},
    };
    for (const auto& c : cases) {
        // Emptying the table leaves each case with its own single entry; several cases use the
        // same original name.
        Cfg.count = 0;
        AddTexture(c.original, c.newName);
        dir.WriteFile("Meshes/x.nif", BuildNif({{c.stored}}));
        const std::string log = Rename("Meshes\\x.nif");
        EXPECT_EQ(Mesh(), AsText(BuildNif({{c.written}}))) << c.stored << " -> " << c.newName;
        // The comparison is exact, so a.dds to A.DDS is a real rename. An entry with equal names
        // is logged as SKIPPED, and the stored text keeps even a prefix or extension that differs
        // from the entry.
        const bool identity = std::string(c.original) == c.newName;
        EXPECT_EQ(log.find("RENAMED  ") != std::string::npos, !identity) << c.stored;
        EXPECT_EQ(log.find("SKIPPED  ") != std::string::npos, identity) << c.stored;
    }
}

TEST_F(NifTest, RewriterWarnsAboutANameTheFileStepDidNotRename) {
    // A renamedCount of 0 brings the warning but does not hold back the rewrite: the mesh still
    // ends up with b.dds.
    AddTexture("a.dds", "b.dds", 0);
    dir.WriteFile("Meshes/x.nif", BuildNif({{"Textures\\a.dds"}}));
    EXPECT_EQ(Rename("Meshes\\x.nif"),
              "NIF File: Meshes\\x.nif\n"
              "RENAMED  a.dds                            -> b.dds\n"
              "WARNING! Potential bug - \"a.dds\" was not renamed in previous step!\n"
              "\n");
    EXPECT_EQ(Mesh(), AsText(BuildNif({{"b.dds"}})));
}

TEST_F(NifTest, RewriterHoldsTheLongestNewName) {
    // 40 + 1 + 54 + 4 = 99 characters. Since the name has a subfolder, the mesh receives it with
    // the prefix, 108 characters in all.
    const std::string newName = std::string(40, 'd') + "\\" + std::string(54, 'n') + ".dds";
    ASSERT_EQ(newName.size(), 99u);
    AddTexture("a.dds", newName);
    dir.WriteFile("Meshes/x.nif", BuildNif({{"a.dds"}}));
    Rename("Meshes\\x.nif");
    EXPECT_EQ(Mesh(), AsText(BuildNif({{"Textures\\" + newName}})));

    // The next scan finds the texture under its new name.
    Cfg.count = 0;
    // The table now looks as it would on a later run, with the new name as the original. The scan
    // finds it because the 99-character limit applies after the prefix is removed.
    AddTexture(newName, newName);
    CollectNifTextureRefs("Meshes\\x.nif", "x.nif");
    EXPECT_EQ(Entry(newName).refCount, 1u);
}

TEST_F(NifTest, RewriterPassesOverBlocksItCannotRead) {
    AddTexture("a.dds", "b.dds");
    // A file-name length of 100 and one reaching past the end: both passed over.
    std::vector<std::uint8_t> mesh = BuildNif({{std::string(100, 'x')}});
    const std::vector<std::uint8_t> tail = BuildNif({{"a.dds"}});
    const std::string marker = "NiSourceTexture";
    // The cut falls 32 bytes after the start of the marker, right behind the file-name length, so
    // none of the name's own bytes remain.
    std::vector<std::uint8_t> cut(tail.begin(),
                                  tail.begin() + static_cast<long>(AsText(tail).find(marker) + 32));
    // This is the low byte of the length, which comes first: 5 becomes 255 with no data behind it.
    cut[cut.size() - 4] = 0xFF;  // name length far beyond the data
    mesh.insert(mesh.end(), cut.begin(), cut.end());
    dir.WriteFile("Meshes/x.nif", mesh);
    // Neither block gets a log line. SKIPPED is for names that were read but not renamed, not for
    // blocks that could not be read.
    EXPECT_EQ(Rename("Meshes\\x.nif"), "NIF File: Meshes\\x.nif\n\n");
    EXPECT_EQ(Mesh(), AsText(mesh));
}

TEST_F(NifTest, MeshWithoutKnownNamesIsLeftUntouched) {
    AddTexture("a.dds", "b.dds");
    const std::vector<NifTexture> cases[] = {
        {},
        {{"unknown.dds"}, {"a.dds", false}},
    };
    // Matched to the cases by index. A mesh with the signature gets its heading and closing blank
    // line even when it holds no textures.
    const char* logs[] = {
        "NIF File: Meshes\\x.nif\n\n",
        "NIF File: Meshes\\x.nif\nSKIPPED  unknown.dds\n\n",
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::vector<std::uint8_t> mesh = BuildNif(cases[i]);
        dir.WriteFile("Meshes/x.nif", mesh);
        const fs::path file = dir.path() / "Meshes" / "x.nif";
        // Whole seconds: some systems set a file's time no finer.
        const auto old =
            std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now() - std::chrono::hours(24));
        // Moving the time back a day exposes a needless write: saving the same bytes again would
        // leave the content equal but bring the time forward.
        fs::last_write_time(file, old);

        EXPECT_EQ(Rename("Meshes\\x.nif"), logs[i]);
        EXPECT_EQ(Mesh(), AsText(mesh));
        EXPECT_EQ(fs::last_write_time(file), old);
        EXPECT_EQ(Entry("a.dds").refCount, 0u);
    }
}

TEST_F(NifTest, FailingWriteLeavesTheMeshAsItWas) {
    if (!test::FileSizeLimit::Supported()) GTEST_SKIP() << test::NO_FILE_SIZE_LIMIT;
    AddTexture("a.dds", "sub\\b.dds");
    const std::vector<std::uint8_t> mesh = BuildNif({{"a.dds"}, {"a.dds"}});
    dir.WriteFile("Meshes/x.nif", mesh);
    const auto before = dir.Snapshot();
    // The limit lives only inside this lambda, so it is lifted before the snapshot and before the
    // test reports anything. RenameMesh is called directly, without the log file that Rename would
    // open.
    const auto renameWithSmallFiles = [] {
        // Files may grow to 64 bytes only: the replacement cannot be written whole.
        const test::FileSizeLimit limit(64);
        test::RenameMesh("Meshes\\x.nif");
    };
    // A failed write is reported with the same words as a missing mesh, and names the mesh itself,
    // not a temporary file.
    EXPECT_EQ(test::FormatErrorText(renameWithSmallFiles), "Cannot open file Meshes\\x.nif");
    EXPECT_EQ(dir.Snapshot(), before);  // same bytes, no temporary file left
}

// ---- The real meshes ----

class CorpusNifTest : public NifTest {
protected:
    void SetUp() override {
        // The base set-up comes first, since it makes the mod folders. The meshes are then copied
        // below them, so the rewriter changes copies and not the corpus files.
        NifTest::SetUp();
        for (const char* name : {"_card_blank.nif", "all_types.nif", "flin_deck_20.nif",
                                 "random_objects.nif"}) {
            ZV_REQUIRE_CORPUS(std::string("meshes/") + name);
            dir.WriteFile(std::string("Meshes/real/") + name,
                          test::ReadBytes(test::CorpusFile(std::string("meshes/") + name)));
        }
    }
};

TEST_F(CorpusNifTest, RealMeshesAreListedAndTheirTexturesCounted) {
    dir.WriteFile("Meshes/real/notes.txt", "not a mesh");
    AddTexture("__dan\\card\\alit.dds", "__dan\\card\\alit.dds");
    AddTexture("rf\\flin_cards.dds", "rf\\flin_cards.dds");
    AddTexture("g7\\textests\\light07_0.bmp", "g7\\textests\\light07_0.bmp");

    NifFileList list("Meshes", true);
    ASSERT_EQ(list.count(), 4u);
    for (std::uint32_t i = 0; i < list.count(); ++i)
        CollectNifTextureRefs(*list.Item(i), list.RelativePath(i));

    EXPECT_EQ(Entry("__dan\\card\\alit.dds").refCount, 1u);
    EXPECT_EQ(Entry("rf\\flin_cards.dds").refCount, 1u);  // stored as a .tga name
    EXPECT_EQ(Entry("g7\\textests\\light07_0.bmp").refCount, 1u);
    // random_objects.nif refers to none of the three entries and so adds no row. The others appear
    // in list order, with paths relative to Meshes.
    ASSERT_EQ(Xref.count, 3u);
    EXPECT_STREQ(Xref.rows[0].text, "real\\_card_blank.nif");
    EXPECT_STREQ(Xref.rows[1].text, "real\\all_types.nif");
    EXPECT_STREQ(Xref.rows[2].text, "real\\flin_deck_20.nif");
}

TEST_F(CorpusNifTest, RealMeshIsRewrittenAroundItsTextureName) {
    AddTexture("rf\\flin_cards.dds", "cards.dds");
    const std::string original = dir.ReadFile("Meshes/real/flin_deck_20.nif");

    const std::string log = Rename("Meshes\\real\\flin_deck_20.nif");

    // The length field and the name change; every other byte stays in place around them.
    const std::string oldField = std::string("\x1a\0\0\0", 4) + "textures\\rf\\flin_cards.tga";
    // The length is four bytes with the lowest first: 0x1a is 26, the size of
    // textures\rf\flin_cards.tga, and 9 is that of cards.dds. The explicit count of 4 is needed
    // because a plain literal would end at its first zero byte.
    const std::string newField = std::string("\x09\0\0\0", 4) + "cards.dds";
    std::string expected = original;
    const std::size_t at = expected.find(oldField);
    // The test must stop here if the field is absent, since replacing at npos would throw.
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, oldField.size(), newField);
    EXPECT_EQ(dir.ReadFile("Meshes/real/flin_deck_20.nif"), expected);
    EXPECT_EQ(log, "NIF File: Meshes\\real\\flin_deck_20.nif\n"
                   "RENAMED  rf\\flin_cards.tga                -> cards.dds\n\n");

    // The rewritten mesh names the new texture; the meshes without it are left alone.
    Cfg.count = 0;
    AddTexture("cards.dds", "cards.dds");
    CollectNifTextureRefs("Meshes\\real\\flin_deck_20.nif", "real\\flin_deck_20.nif");
    EXPECT_EQ(Entry("cards.dds").refCount, 1u);
    const std::string randomObjects = dir.ReadFile("Meshes/real/random_objects.nif");
    const std::string allTypes = dir.ReadFile("Meshes/real/all_types.nif");
    Rename("Meshes\\real\\random_objects.nif");
    Rename("Meshes\\real\\all_types.nif");
    EXPECT_EQ(dir.ReadFile("Meshes/real/random_objects.nif"), randomObjects);
    EXPECT_EQ(dir.ReadFile("Meshes/real/all_types.nif"), allTypes);
}

}  // namespace
}  // namespace zv
