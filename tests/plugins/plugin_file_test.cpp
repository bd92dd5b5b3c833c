/*
 * Builds small plugins as bytes, writes them to a temporary folder, runs them through PluginFile
 * and compares the saved file with bytes built independently of the model. The path is the same
 * throughout: construction reads the first record, ReadAllObjects the whole list, subrecords are
 * then changed in memory, and SaveFile writes the result with a corrected record count. Tables of
 * cases supply new texts, sets of changes, damaged files and files that must not be saved. The
 * expected numbers rest on a 16-byte record header, an 8-byte subrecord header and 300 bytes of
 * HEDR data.
 */
#include "plugins/plugin_file.h"

#include <ostream>

#include <gtest/gtest.h>

#include "support/format_error_text.h"
#include "plugin_test_util.h"

namespace zv {
namespace {

using test::AsString;
using test::BuildPlugin;
using test::BuildRecords;
using test::Literal;
using test::PLUGINS;
using test::TempDir;
using test::TestRecord;
using test::Zstring;

// A small plugin with typed and untyped records and header words that must survive a save.
std::vector<TestRecord> SampleRecords() {
    // BuildPlugin puts a TES3 record in front, so sample i is records()[i + 1] of the model and
    // the whole plugin has 6 records. The same list also serves as the expected content after a
    // save.
    return {
        TestRecord{"MISC", {{"NAME", Zstring("bowl")}, {"MODL", Zstring("m\\bowl.nif")}}, 0x11223344u, 0x80000000u},
        TestRecord{"BODY", {{"NAME", Zstring("b")}, {"MODL", Zstring("b.nif")}, {"BYDT", "\x01\x02\x03\x04"}}, 7u, 9u},
        TestRecord{"NPC_", {{"NAME", Zstring("guard")}, {"FLAG", std::string(4, '\x05')}}, 0u, 0x2000u},
        TestRecord{"EMPT", {}, 1u, 2u},  // a record whose data size is 0
        TestRecord{"STAT", {{"NAME", Zstring("rock")}, {"MODL", std::string()}}},  // an empty subrecord
    };
}

TEST(PluginFile, ConstructionReadsOnlyTheFirstRecord) {
    TempDir dir;
    dir.WriteFile("Plugins/a.esp", BuildPlugin(SampleRecords()));
    PluginFile plugin(PLUGINS, "a.esp");
    EXPECT_EQ(plugin.path(), "Plugins\\a.esp");
    EXPECT_EQ(plugin.fileName(), "a.esp");
    ASSERT_EQ(plugin.records().size(), 1u);
    EXPECT_TRUE(TypeIs(plugin.records()[0]->type(), "TES3"));
    plugin.ReadAllObjects();
    // TES3 and the five samples. The first record is not listed twice, although construction had
    // already read it.
    EXPECT_EQ(plugin.records().size(), 6u);
    plugin.ReadFirstObject();  // reading again starts from an empty list
    EXPECT_EQ(plugin.records().size(), 1u);
}

TEST(PluginFile, SaveWithoutChangesGivesTheSameBytes) {
    TempDir dir;
    const std::vector<std::uint8_t> original = BuildPlugin(SampleRecords());
    dir.WriteFile("Plugins/a.esp", original);
    PluginFile plugin(PLUGINS, "a.esp");
    plugin.ReadAllObjects();
    const auto& records = plugin.records();
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[1]->headerWord1(), 0x11223344u);
    EXPECT_EQ(records[1]->headerWord2(), 0x80000000u);
    // A data size of 0 must give a record without subrecords, not the end of the reading.
    EXPECT_EQ(records[4]->size(), 0u);
    EXPECT_TRUE(records[4]->subRecords().empty());
    EXPECT_TRUE(TypeIs(records[5]->type(), "STAT"));  // reading went on behind the empty record
    plugin.SaveFile();
    // The snapshot covers the whole folder, so a leftover beside the plugin would fail this as
    // well as a changed byte.
    EXPECT_EQ(dir.Snapshot(), test::OnlyPlugin(AsString(original)));  // no temporary file left
}

TEST(PluginFile, SaveSetsAWrongRecordCountAndNothingElse) {
    TempDir dir;
    std::vector<std::uint8_t> original = BuildPlugin(SampleRecords());
    // 5 is the right count and must stay; 6 is what counting the TES3 record too would give; 0 and
    // the largest value are plainly off.
    for (std::uint32_t wrong : {0u, 5u, 6u, 0xFFFFFFFFu}) {
        std::vector<std::uint8_t> damaged = original;
        for (std::size_t i = 0; i < 4; ++i)
            damaged[test::BUILT_COUNT_OFFSET + i] = static_cast<std::uint8_t>(wrong >> (8 * i));
        dir.WriteFile("Plugins/a.esp", damaged);
        PluginFile plugin(PLUGINS, "a.esp");
        plugin.ReadAllObjects();
        plugin.SaveFile();
        EXPECT_EQ(dir.ReadFile("Plugins/a.esp"), AsString(original)) << wrong;
    }
    // Makes sure the builder itself wrote 5, since the comparisons above take its bytes as the
    // truth.
    EXPECT_EQ(test::ReadU32(original, test::BUILT_COUNT_OFFSET), 5u);
}

TEST(PluginFile, TrailingPieceShorterThanAHeaderIsIgnoredAndDropped) {
    TempDir dir;
    const std::vector<std::uint8_t> original = BuildPlugin(SampleRecords());
    // Runs from 1 to 15 bytes, the lengths that cannot hold a record header. From 16 on the piece
    // would be read as a header.
    for (std::size_t tail = 1; tail < 16; ++tail) {
        std::vector<std::uint8_t> bytes = original;
        bytes.insert(bytes.end(), tail, 0xAB);
        dir.WriteFile("Plugins/a.esp", bytes);
        PluginFile plugin(PLUGINS, "a.esp");
        plugin.ReadAllObjects();
        EXPECT_EQ(plugin.records().size(), 6u) << tail;
        plugin.SaveFile();
        // The save writes the records of the model, and the tail never became one.
        EXPECT_EQ(dir.ReadFile("Plugins/a.esp"), AsString(original)) << tail;
    }
}

TEST(PluginFile, EmptyOrShortFileHasNoRecords) {
    TempDir dir;
    // Nothing at all, a single byte, and one byte short of a record header.
    for (std::size_t size : {0u, 1u, 15u}) {
        dir.WriteFile("Plugins/a.esp", std::string(size, 'T'));
        PluginFile plugin(PLUGINS, "a.esp");
        EXPECT_TRUE(plugin.records().empty());
        plugin.ReadAllObjects();
        EXPECT_TRUE(plugin.records().empty());
        // Without records there is no file header to search, and the answer is null, not an error.
        EXPECT_EQ(plugin.FindHedr(), nullptr);
    }
}

TEST(PluginFile, ModelStaysUsableAfterASave) {
    TempDir dir;
    dir.WriteFile("Plugins/a.esp", BuildPlugin(SampleRecords()));
    PluginFile plugin(PLUGINS, "a.esp");
    plugin.ReadAllObjects();
    plugin.SaveFile();
    // The pointer is fetched after the first save, and its text must not have been lost by the
    // writing.
    SubRecord* modl = plugin.records()[1]->FindSubRecord("MODL");
    ASSERT_NE(modl, nullptr);
    EXPECT_EQ(modl->Text(), "m\\bowl.nif");
    // One byte shorter than the old text, so the second save has to lay the record out anew from a
    // model that was already saved once.
    modl->SetString("other.nif");
    plugin.SaveFile();
    PluginFile again(PLUGINS, "a.esp");
    again.ReadAllObjects();
    EXPECT_EQ(again.records()[1]->FindSubRecord("MODL")->Text(), "other.nif");
    EXPECT_EQ(again.records()[1]->FindSubRecord("NAME")->Text(), "bowl");
}

struct SetStringCase {
    const char* text;
    // True if the text with its terminator is as long as the old data, so that it can overwrite
    // the old bytes where they are.
    bool inPlace;
};

// Names the case in test output.
void PrintTo(const SetStringCase& c, std::ostream* os) { *os << c.text; }

class PluginSetString : public ::testing::TestWithParam<SetStringCase> {};

TEST_P(PluginSetString, RecordSizeFollowsTheNewLength) {
    TempDir dir;
    // "m\bowl.nif" with its terminator is 11 bytes, followed by two bytes that a new text drops.
    const std::string oldData = Zstring("m\\bowl.nif") + "xy";
    dir.WriteFile("Plugins/a.esp",
                  BuildPlugin({TestRecord{"MISC", {{"NAME", Zstring("bowl")}, {"MODL", oldData}, {"ITEX", Zstring("i")}}}}));
    PluginFile plugin(PLUGINS, "a.esp");
    plugin.ReadAllObjects();
    PluginRecord& record = *plugin.records()[1];
    // Taken before the change, because the difference to the size after the save is checked below.
    const std::uint32_t oldSize = record.size();
    SubRecord* modl = record.FindSubRecord("MODL");
    const std::string text = GetParam().text;
    modl->SetString(text);
    // A text of another length is kept by the subrecord itself, since the record's block has no
    // room that fits it exactly.
    EXPECT_EQ(modl->ownsData(), !GetParam().inPlace);
    if (GetParam().inPlace) {
        // Written straight into the record's block.
        // NAME takes 8 + 5 bytes; the MODL data follows its own 8-byte header.
        EXPECT_EQ(modl->data(), record.data().data() + 21);
        // All 13 old bytes are replaced, including the "xy" behind the old terminator.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data().data()) + 21, 13), text + '\0');
    } else {
        EXPECT_EQ(modl->length(), text.size() + 1);
    }
    plugin.SaveFile();
    // For "short.nif" 10 - 13 = -3, for the empty text 1 - 13 = -12, for the longest one 23 - 13 =
    // 10. The arithmetic is signed because unsigned sizes would wrap on the shorter texts.
    const std::int64_t change = static_cast<std::int64_t>(text.size() + 1) - 13;
    EXPECT_EQ(static_cast<std::int64_t>(record.size()) - oldSize, change);

    PluginFile again(PLUGINS, "a.esp");
    again.ReadAllObjects();
    const PluginRecord& read = *again.records()[1];
    EXPECT_EQ(read.size(), record.size());
    const SubRecord* saved = read.FindSubRecord("MODL");
    const std::string bytes(reinterpret_cast<const char*>(saved->data()), saved->length());
    EXPECT_EQ(bytes, text + '\0');
    // ITEX lies behind the changed data; it is found again only if the new MODL length and the
    // shifted bytes agree.
    EXPECT_EQ(read.FindSubRecord("ITEX")->Text(), "i");
}

// Three lengths leave the block and one stays in it. The empty text still takes one byte, its
// terminator.
INSTANTIATE_TEST_SUITE_P(Texts, PluginSetString,
                         ::testing::Values(SetStringCase{"abcdefghijkl", true},  // 12 + 1 = the old 13
                                           SetStringCase{"short.nif", false},
                                           SetStringCase{"", false},
                                           SetStringCase{"a\\much\\longer\\name.nif", false}));

TEST(PluginFile, HeaderWordsComeBackAfterAChangedSave) {
    TempDir dir;
    dir.WriteFile("Plugins/a.esp", BuildPlugin(SampleRecords()));
    PluginFile plugin(PLUGINS, "a.esp");
    plugin.ReadAllObjects();
    // Record 2 of the model is the BODY sample, whose header words are 7 and 9.
    plugin.records()[2]->FindSubRecord("MODL")->SetString("a longer body mesh name.nif");
    plugin.SaveFile();
    PluginFile again(PLUGINS, "a.esp");
    again.ReadAllObjects();
    const std::vector<TestRecord> expected = SampleRecords();
    // The extra one is the TES3 record, which the comparison below steps over with i + 1.
    ASSERT_EQ(again.records().size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(again.records()[i + 1]->headerWord1(), expected[i].headerWord1) << i;
        EXPECT_EQ(again.records()[i + 1]->headerWord2(), expected[i].headerWord2) << i;
    }
}

// ---- changed saves: every change lands in place, every other byte as read ----

struct Change {
    std::size_t record;  // index among SampleRecords
    const char* type;    // the first subrecord of that type is changed
    // Taken byte for byte: a text needs its terminator written out here, and an empty string means
    // no data at all.
    std::string data;
};

struct ChangedSaveCase {
    const char* name;
    std::vector<Change> changes;
    // Puts a rebuild of the records between the change and the save, which must make no difference
    // to the file.
    bool serializeFirst = false;  // the records are rebuilt before the save
};

// Names the case in test output.
void PrintTo(const ChangedSaveCase& c, std::ostream* os) { *os << c.name; }

class PluginChangedSave : public ::testing::TestWithParam<ChangedSaveCase> {};

TEST_P(PluginChangedSave, GivesTheBytesOfTheChangedPlugin) {
    TempDir dir;
    dir.WriteFile("Plugins/a.esp", BuildPlugin(SampleRecords()));
    std::vector<TestRecord> expected = SampleRecords();
    PluginFile plugin(PLUGINS, "a.esp");
    plugin.ReadAllObjects();
    // Every change is made twice, once in the model and once in the plain list that the expected
    // file is built from.
    for (const Change& change : GetParam().changes) {
        // Skips the TES3 record: change.record 0 is the MISC sample at records()[1].
        PluginRecord& record = *plugin.records()[change.record + 1];
        record.FindSubRecord(change.type)->SetBytes(change.data);
        // The data as it stands comes back without the subrecord being asked for again.
        const auto now = record.FindSubRecordData(change.type);
        ASSERT_TRUE(now.has_value());
        EXPECT_EQ(AsString(std::vector<std::uint8_t>(now->begin(), now->end())), change.data);
        // Stops at the first subrecord of the type, the same one that FindSubRecord changed in the
        // model.
        for (test::TestSubRecord& sub : expected[change.record].subs) {
            if (sub.type == change.type) {
                sub.data = change.data;
                break;
            }
        }
    }
    // All records are rebuilt, the unchanged ones too.
    if (GetParam().serializeFirst)
        for (PluginRecord* record : plugin.records()) record->Serialize();
    plugin.SaveFile();
    const std::string written = dir.ReadFile("Plugins/a.esp");
    // A whole-file comparison also covers record sizes, subrecord lengths and the position of
    // everything behind a change.
    EXPECT_EQ(written, AsString(BuildPlugin(expected)));
    // A second save of the same model writes the same bytes again.
    plugin.SaveFile();
    // A save that applied its changes a second time, or left stale offsets in the model, would
    // shift bytes here.
    EXPECT_EQ(dir.ReadFile("Plugins/a.esp"), written);
    // The size in the model leaves out the 16-byte header that the built record includes.
    for (std::size_t r = 0; r < expected.size(); ++r)
        EXPECT_EQ(plugin.records()[r + 1]->size(), test::BuildRecord(expected[r]).size() - 16) << r;
}

// The cases place changes at the front, middle and end of records and of the file. "m\cup0.nif"
// has 10 characters like "m\bowl.nif", so with the terminator both take 11 bytes. ToEmpty sets 0
// bytes, whereas Zstring("") in the case before leaves a single zero byte.
INSTANTIATE_TEST_SUITE_P(
    Changes, PluginChangedSave,
    ::testing::Values(
        ChangedSaveCase{"SameLengthInPlace", {{0, "MODL", "m\\cup0.nif" + std::string(1, '\0')}}},
        ChangedSaveCase{"LongerFirstRecord", {{0, "MODL", Zstring("m\\a much longer bowl.nif")}}},
        ChangedSaveCase{"ShorterMiddleSubRecord", {{1, "MODL", Zstring("c.nif")}}},
        ChangedSaveCase{"FirstSubRecordOfARecord", {{2, "NAME", Zstring("a guard with a long name")}}},
        ChangedSaveCase{"LastRecordEmptySubRecordFilled", {{4, "MODL", Zstring("rock.nif")}}},
        ChangedSaveCase{"TwoInOneRecordAndOneLater",
                        {{1, "NAME", Zstring("")}, {1, "BYDT", "\x09"}, {4, "NAME", Zstring("stone")}}},
        ChangedSaveCase{"ToEmpty", {{0, "NAME", std::string()}, {0, "MODL", std::string()}}},
        ChangedSaveCase{"RebuiltBeforeTheSave", {{0, "MODL", Zstring("x.nif")}, {2, "FLAG", "12"}}, true}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- damaged files and refused saves: the run ends with the exact message ----

struct FatalCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // The whole text is compared, so the offsets and sizes in it are part of the case.
    std::string message;
};

// Names the case in test output.
void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.name; }

// Offsets in the cases below: the TES3 record of BuildPlugin takes 16 + 8 + 300 = 324 bytes.
constexpr std::uint32_t FIRST = 324;

std::vector<FatalCase> ReadFailures() {
    std::vector<FatalCase> cases;
    {
        // NAME takes 8 bytes of header and 7 of text, 15 in all.
        std::vector<std::uint8_t> bytes = BuildPlugin({TestRecord{"MISC", {{"NAME", Zstring("abcdef")}}}});
        bytes.resize(bytes.size() - 5);  // declared 15 bytes of data, 10 there
        // The offset is where the data ran out, not where the record starts: 324 + 16 + 10 = 350.
        cases.push_back({"ShortRecord", bytes, "Invalid record in file a.esp at offset " + std::to_string(FIRST + 26) + " (10 vs 15)"});
    }
    {
        std::vector<std::uint8_t> bytes = BuildPlugin({});
        // The size field holds four FF bytes, 4294967295, in front of 3 bytes of real data.
        const std::vector<std::uint8_t> header = {'M', 'I', 'S', 'C', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
        bytes.insert(bytes.end(), header.begin(), header.end());
        bytes.insert(bytes.end(), 3, 'x');  // a huge declared size must not be allocated
        cases.push_back({"HugeDeclaredSize", bytes,
                         "Invalid record in file a.esp at offset " + std::to_string(FIRST + 19) + " (3 vs 4294967295)"});
    }
    {
        std::vector<std::uint8_t> bytes = BuildPlugin({TestRecord{"MISC", {{"NAME", Zstring("abc")}}}});
        // The low byte of the length in the NAME header, which follows the 16-byte record header.
        // The record now ends one byte before its subrecord does, and the message gives the start
        // of the record.
        bytes[FIRST + 16 + 4] = 5;  // NAME claims 5 bytes, 4 there
        cases.push_back({"SubRecordPastItsRecord", bytes, "Invalid subrecord in file a.esp at offset " + std::to_string(FIRST)});
    }
    // The shortest and the longest piece that cannot hold a subrecord header.
    for (std::size_t leftover : {1u, 7u}) {
        TestRecord record{"MISC", {{"NAME", Zstring("abc")}}};
        // A sound record goes first to show that the offset is that of the damaged one: 16 + 8 + 2
        // = 26 bytes, so the second record starts at 324 + 26 = 350.
        std::vector<std::uint8_t> bytes = BuildPlugin({TestRecord{"STAT", {{"NAME", Zstring("s")}}}});
        std::vector<std::uint8_t> second = test::BuildRecord(record);
        second.insert(second.end(), leftover, 'q');
        // The declared size grows along with the data, from 12 to 13 or 19, so the record itself
        // is whole and the fault lies in its subrecords. The sum fits in one byte, so the higher
        // bytes stay as they are.
        second[4] = static_cast<std::uint8_t>(second[4] + leftover);  // the block ends in a piece under 8 bytes
        bytes.insert(bytes.end(), second.begin(), second.end());
        cases.push_back({leftover == 1 ? "OneByteLeft" : "SevenBytesLeft", bytes,
                         "Invalid subrecord in file a.esp at offset " + std::to_string(FIRST + 16 + 10)});
    }
    {
        // The file header's own HEDR can be damaged too.
        std::vector<std::uint8_t> bytes = BuildPlugin({});
        // 0x012D, low byte first. With its header the subrecord would need 309 bytes, but the
        // record has 308. TES3 is the first record, hence offset 0.
        bytes[16 + 4] = 0x2D;  // HEDR claims 301 bytes
        bytes[16 + 5] = 0x01;
        cases.push_back({"DamagedFileHeader", bytes, "Invalid subrecord in file a.esp at offset 0"});
    }
    return cases;
}

class PluginReadFailure : public ::testing::TestWithParam<FatalCase> {};

TEST_P(PluginReadFailure, IsAFormatErrorWithTheExactMessage) {
    TempDir dir;
    dir.WriteFile("Plugins/a.esp", GetParam().bytes);
    // Called twice below, once for the message and once for the file name; each call opens the
    // plugin afresh.
    const auto read = [] {
        PluginFile plugin(PLUGINS, "a.esp");
        plugin.ReadAllObjects();
    };
    EXPECT_EQ(test::FormatErrorText(read), GetParam().message);
    EXPECT_EQ(test::FormatErrorFile(read), "a.esp");
    // A failed reading must leave the damaged file exactly as it was.
    EXPECT_EQ(dir.ReadFile("Plugins/a.esp"), AsString(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(Damaged, PluginReadFailure, ::testing::ValuesIn(ReadFailures()),
                         [](const auto& p) { return std::string(p.param.name); });

std::vector<FatalCase> SaveRefusals() {
    // One byte less and one more than the 300 that HEDR must have. The records are well formed
    // otherwise, so it is the save that objects.
    auto withHedr = [](std::size_t length) {
        return BuildRecords({TestRecord{"TES3", {{"HEDR", std::string(length, '\0')}}},
                             TestRecord{"MISC", {{"NAME", Zstring("a")}}}});
    };
    // A HEDR in a MISC record does not stand in for the one in TES3, and a missing HEDR, like a
    // file without records, gives the same message as a wrong length.
    return {
        {"Hedr299", withHedr(299), "Invalid HEDR field data length"},
        {"Hedr301", withHedr(301), "Invalid HEDR field data length"},
        {"NoTes3", BuildRecords({TestRecord{"MISC", {{"HEDR", test::HedrData(0)}}}}), "Invalid HEDR field data length"},
        {"NoHedr", BuildRecords({TestRecord{"TES3", {{"MAST", Zstring("x.esm")}}}}), "Invalid HEDR field data length"},
        {"EmptyFile", {}, "Invalid HEDR field data length"},
    };
}

class PluginSaveRefusal : public ::testing::TestWithParam<FatalCase> {};

TEST_P(PluginSaveRefusal, LeavesTheFileAsItWas) {
    TempDir dir;
    dir.WriteFile("Plugins/a.esp", GetParam().bytes);
    EXPECT_EQ(test::FormatErrorText([] {
                  PluginFile plugin(PLUGINS, "a.esp");
                  plugin.ReadAllObjects();
                  plugin.SaveFile();
              }),
              GetParam().message);
    // The snapshot shows both that the plugin kept its bytes and that no temporary file was left
    // when the save was refused.
    EXPECT_EQ(dir.Snapshot(), test::OnlyPlugin(AsString(GetParam().bytes)));
}

INSTANTIATE_TEST_SUITE_P(Refused, PluginSaveRefusal, ::testing::ValuesIn(SaveRefusals()),
                         [](const auto& p) { return std::string(p.param.name); });

// What opening a plugin by folder and name throws.
std::string OpenError(const std::string& folder, const std::string& name) {
    // The object is a temporary and gone at once; what matters is the error thrown by its
    // constructor.
    return test::FormatErrorText([&] { PluginFile(folder, name); });
}

TEST(PluginFile, NamesThatCannotBeUsedAreFormatErrors) {
    TempDir dir;
    dir.WriteFile("Plugins/a.esp", BuildPlugin({}));
    EXPECT_EQ(OpenError(PLUGINS, "missing.esp"), "Cannot find file missing.esp");
    // 255 characters are the most a file name may have, 999 the most a path may have.
    const std::string name255 = std::string(251, 'n') + ".esp";
    // At the limit the name passes the length check, so the complaint is that no such file exists.
    EXPECT_EQ(OpenError(PLUGINS, name255), "Cannot find file " + name255);
    const std::string longName = std::string(252, 'n') + ".esp";  // 256 characters
    // One character more, and the length is reported before any search for the file.
    EXPECT_EQ(OpenError(PLUGINS, longName), "File name too long: " + longName);
    const std::string longFolder = std::string(990, 'f') + "\\";  // with "a.esp": 996
    EXPECT_EQ(OpenError(longFolder, "a.esp"), "Cannot find file a.esp");
    // 991 characters of folder, 3 more and 5 for the name make 999, still allowed.
    EXPECT_EQ(OpenError(longFolder + "abc", "a.esp"), "Cannot find file a.esp");
    // One more makes 1000. The message shows the whole path, because the name alone is short
    // enough.
    EXPECT_EQ(OpenError(longFolder + "abcd", "a.esp"), "Path too long: " + longFolder + "abcda.esp");
    dir.MakeDir("Plugins/folder.esp");
    // The name is found, so this is not a missing file; opening it is what fails, and the message
    // has the path instead of the bare name.
    EXPECT_EQ(OpenError(PLUGINS, "folder.esp"), "Cannot open file Plugins\\folder.esp");
}

TEST(PluginFile, ReadingWithoutAnOpenStreamIsABug) {
    TempDir dir;
    dir.WriteFile("Plugins/a.esp", BuildPlugin({}));
    PluginFile plugin(PLUGINS, "a.esp");
    ObjectHeader header;
    // Construction has read the first record by now but leaves no stream open, so direct reading
    // needs an OpenFile of its own.
    EXPECT_EQ(test::FormatErrorText([&] { plugin.ReadObjectHeader(header); }), "ReadObjectHeader(): Call OpenFile() first");
    plugin.OpenFile();
    ASSERT_TRUE(plugin.ReadObjectHeader(header));
    EXPECT_TRUE(TypeIs(header.type, "TES3"));
    // 8 bytes of HEDR header and 300 of data; the 16 bytes of the record header are not part of
    // the size.
    EXPECT_EQ(header.size, 308u);
    // Without going back, the next header would be read from byte 16, in the middle of the TES3
    // record.
    plugin.OpenFile();  // an open stream goes back to the start
    ASSERT_TRUE(plugin.ReadObjectHeader(header));
    EXPECT_TRUE(TypeIs(header.type, "TES3"));
}

// Every prefix of a valid plugin either reads (the records that are whole, a trailing piece
// under 16 bytes ignored) or ends the run with the short-record message; nothing else.
TEST(PluginFile, EveryTruncatedPrefixIsHandled) {
    TempDir dir;
    const std::vector<TestRecord> records = {TestRecord{"MISC", {{"NAME", Zstring("x")}, {"MODL", Zstring("y.nif")}}},
                                             TestRecord{"EMPT", {}},
                                             TestRecord{"STAT", {{"NAME", Zstring("z")}}}};
    const std::vector<std::uint8_t> full = BuildPlugin(records);
    // Offsets at which a record ends, with 0 for none. The records take 324, 40, 16 and 26 bytes,
    // so the list becomes 0, 324, 364, 380, 406.
    std::vector<std::size_t> ends = {0};
    ends.push_back(FIRST);
    for (const TestRecord& record : records) ends.push_back(ends.back() + test::BuildRecord(record).size());
    for (std::size_t length = 0; length < full.size(); ++length) {
        dir.WriteFile("Plugins/a.esp", std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length)));
        // Counts the records that fit in the prefix, TES3 included. A length of 370 gives 2, as
        // 364 fits and 380 does not.
        std::size_t whole = 0;
        while (whole + 1 < ends.size() && ends[whole + 1] <= length) ++whole;
        // At 370 the 6 bytes left over are ignored. At 400 the 20 bytes behind 380 hold a header
        // and 4 of 10 data bytes, which is an error. Exactly 16 left over is an error too, because
        // the header then promises data that is not there; the empty record never gets here, being
        // whole with its header.
        if (length - ends[whole] < 16) {
            PluginFile plugin(PLUGINS, "a.esp");
            plugin.ReadAllObjects();
            EXPECT_EQ(plugin.records().size(), whole) << length;
        } else {
            const std::string error = test::FormatErrorText([] {
                PluginFile plugin(PLUGINS, "a.esp");
                plugin.ReadAllObjects();
            });
            // The search is pinned to position 0, so this tests how the message begins. The two
            // sizes in brackets are left open, while the offset must be the length of the prefix,
            // where the data ended.
            EXPECT_EQ(error.rfind("Invalid record in file a.esp at offset " + std::to_string(length) + " (", 0), 0u)
                << length << ": " << error;
        }
    }
}

}  // namespace
}  // namespace zv
