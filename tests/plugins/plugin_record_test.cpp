/*
 * Checks how one plugin record is held in memory: its data block is split into subrecords that
 * point into it, looked up by type, edited, and written back as a new block. Most tests go through
 * Parsed, which builds a fixture's bytes, hands the data block to a PluginRecord and parses it, so
 * lookups and text reads start from a filled subrecord list. The tests of malformed blocks call
 * SetData and Parse themselves because they expect Parse to fail. Others cover a record before it
 * has data and a subrecord created on its own.
 */
#include "plugins/plugin_record.h"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "plugin_test_util.h"

namespace zv {
namespace {

using test::TestRecord;
using test::Zstring;

// The default size of 99 matches no block, so a record that took its size from the header would
// show up in the test that expects 0.
ObjectHeader Header(std::string_view type, std::uint32_t size = 99) {
    return ObjectHeader{MakeType(type), size, 3u, 4u};
}

// A record holding the data block of a fixture record.
std::unique_ptr<PluginRecord> Parsed(const TestRecord& fixture) {
    std::vector<std::uint8_t> bytes = test::BuildRecord(fixture);
    auto record = std::make_unique<PluginRecord>(Header(fixture.type));
    // BuildRecord puts a 16-byte record header first; SetData takes only what follows it.
    record->SetData(std::vector<std::uint8_t>(bytes.begin() + 16, bytes.end()));
    EXPECT_TRUE(record->Parse());
    return record;
}

TEST(PluginRecord, StartsWithTheHeadersTypeAndWordsAndNoData) {
    for (const char* type : {"BODY", "NPC_", "TES3", "body", "NPC ", "MISC"}) {
        const PluginRecord record(Header(type));
        EXPECT_TRUE(TypeIs(record.type(), type));
        EXPECT_EQ(record.size(), 0u);  // set again once a data block is in
        EXPECT_EQ(record.headerWord1(), 3u);
        EXPECT_EQ(record.headerWord2(), 4u);
        EXPECT_TRUE(record.subRecords().empty());
    }
}

TEST(CreateSubRecord, HedrStartsWithAnOwnedDefaultBlock) {
    std::unique_ptr<SubRecord> hedr = CreateSubRecord(SubRecordHeader{MakeType("HEDR"), 12});
    ASSERT_NE(dynamic_cast<HedrSubRecord*>(hedr.get()), nullptr);
    EXPECT_TRUE(hedr->ownsData());
    ASSERT_EQ(hedr->length(), 300u);
    float version = 0;
    std::memcpy(&version, hedr->data(), sizeof version);  // little-endian hosts only run the tests
    EXPECT_EQ(version, 1.2f);
    // Bytes 0 to 3 hold the float read above, so the zero check starts at 4.
    for (std::size_t i = 4; i < 300; ++i) ASSERT_EQ(hedr->data()[i], 0) << i;

    std::unique_ptr<SubRecord> other = CreateSubRecord(SubRecordHeader{MakeType("hedr"), 12});
    EXPECT_EQ(dynamic_cast<HedrSubRecord*>(other.get()), nullptr);
    EXPECT_TRUE(TypeIs(other->type(), "hedr"));
    EXPECT_EQ(other->length(), 0u);
    EXPECT_EQ(other->data(), nullptr);
}

TEST(PluginRecord, SubRecordsBorrowBackToBackFromTheBlock) {
    const std::string hedr = test::HedrData(7, "me");
    std::unique_ptr<PluginRecord> record =
        Parsed(TestRecord{"TES3", {{"HEDR", hedr}, {"MAST", Zstring("x.esm")}, {"DATA", std::string(8, '\1')}}});
    const auto& subs = record->subRecords();
    ASSERT_EQ(subs.size(), 3u);
    std::size_t offset = 0;
    for (const auto& sub : subs) {
        EXPECT_FALSE(sub->ownsData());
        // The 8 skips the subrecord's own type and length. With data of 300, 6 and 8 bytes, the
        // data starts at 8, 316 and 330, and the offset ends at 338, the whole block.
        EXPECT_EQ(sub->data(), record->data().data() + offset + 8);
        offset += 8 + sub->length();
    }
    EXPECT_EQ(offset, record->size());
    // The HEDR default block gave way to the file's data.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(subs[0]->data()), 300), hedr);
    EXPECT_EQ(subs[1]->Text(), "x.esm");
}

TEST(PluginRecord, FindSubRecordGivesTheFirstOfAType) {
    std::unique_ptr<PluginRecord> body = Parsed(TestRecord{
        "BODY", {{"NAME", Zstring("b")}, {"MODL", Zstring("first.nif")}, {"MODL", Zstring("second.nif")}, {"BYDT", "1234"}}});
    EXPECT_EQ(body->FindSubRecord("MODL")->Text(), "first.nif");
    EXPECT_EQ(body->FindSubRecord("MODL"), body->subRecords()[1].get());
    EXPECT_EQ(body->FindSubRecord("BYDT"), body->subRecords()[3].get());
    EXPECT_EQ(body->FindSubRecord("FNAM"), nullptr);  // not in the record
    EXPECT_EQ(body->FindSubRecord("modl"), nullptr);
    // A three-letter prefix of a type that is present must not match.
    EXPECT_EQ(body->FindSubRecord("MOD"), nullptr);
}

TEST(PluginRecord, SplitRefusesABlockThatIsNotWholeSubRecords) {
    // Each block opens with a readable NAME header, so the fault lies in the lengths. In the last
    // one, adding the 8 header bytes to 0xFFFFFFFF in 32 bits wraps to 7, which would seem to fit
    // the 8-byte block.
    const std::vector<std::vector<std::uint8_t>> blocks = {
        {'N', 'A', 'M', 'E', 5, 0, 0, 0, 'a', 'b', 'c', 0},  // data runs past the block
        {'N', 'A', 'M', 'E', 0, 0, 0, 0, 'X'},              // one byte left over
        {'N', 'A', 'M', 'E', 0, 0, 0, 0, 'X', 'X', 'X', 'X', 1, 0, 0},  // seven bytes left over
        {'N', 'A', 'M', 'E', 0xFF, 0xFF, 0xFF, 0xFF},        // length near the 32-bit limit
    };
    for (const auto& block : blocks) {
        auto record = std::make_unique<PluginRecord>(Header("BODY"));
        record->SetData(block);
        EXPECT_FALSE(record->Parse());
        EXPECT_TRUE(record->subRecords().empty());
        // Nor is a subrecord before the fault found.
        EXPECT_EQ(record->FindSubRecord("NAME"), nullptr);
        EXPECT_FALSE(record->FindSubRecordData("NAME").has_value());
    }
}

TEST(PluginRecord, SerializeRebuildsTheBlockFromTheSubRecords) {
    std::unique_ptr<PluginRecord> record =
        Parsed(TestRecord{"MISC", {{"NAME", Zstring("n")}, {"MODL", Zstring("old.nif")}, {"ITEX", Zstring("i.dds")}}});
    // Copied, since Serialize rebuilds the block that data() views.
    const std::vector<std::uint8_t> before(record->data().begin(), record->data().end());
    record->Serialize();
    EXPECT_TRUE(std::ranges::equal(record->data(), before));
    // The new path is two characters longer, so the block grows from 40 to 42 bytes and ITEX
    // behind it moves by two.
    record->FindSubRecord("MODL")->SetString("a\\new.nif");
    record->Serialize();
    const std::vector<std::uint8_t> expected =
        test::BuildRecord(TestRecord{"MISC", {{"NAME", Zstring("n")}, {"MODL", Zstring("a\\new.nif")}, {"ITEX", Zstring("i.dds")}}});
    EXPECT_TRUE(std::ranges::equal(record->data(), std::vector<std::uint8_t>(expected.begin() + 16, expected.end())));
    EXPECT_EQ(record->size(), expected.size() - 16);
    EXPECT_FALSE(record->FindSubRecord("MODL")->ownsData());  // back to a view of the new block
    EXPECT_EQ(record->FindSubRecord("ITEX")->Text(), "i.dds");
}

TEST(SubRecord, TextNeverReadsPastItsData) {
    std::unique_ptr<PluginRecord> record = Parsed(TestRecord{"MISC", {{"NAME", "abc"}, {"MODL", Zstring("x")}}});
    EXPECT_EQ(record->FindSubRecord("NAME")->Text(), "abc");  // no terminator in the file
    // The explicit count of 5 keeps the bytes after the embedded zero; Text must stop at that zero
    // although the subrecord is longer.
    std::unique_ptr<PluginRecord> inner = Parsed(TestRecord{"MISC", {{"NAME", std::string("ab\0cd", 5)}}});
    EXPECT_EQ(inner->FindSubRecord("NAME")->Text(), "ab");
}

}  // namespace
}  // namespace zv
