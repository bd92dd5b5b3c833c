// A large plugin's names are read in parts on several threads: the names, their order and the
// fault that ends the run must be those of a read on one thread.

#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "work/scheduler.h"
#include "plugin_test_util.h"
#include "plugins/plugin_file.h"
#include "references/plugin_refs.h"
#include "support/format_error_text.h"
#include "tables/cfg_table.h"
#include "tables/tables.h"
#include "tables/xref_table.h"

namespace zv {
namespace {

using test::BuildPlugin;
using test::Literal;
using test::PLUGINS;
using test::TempDir;
using test::TestRecord;
using test::Zstring;

// The TES3 record of BuildPlugin: 16 + 8 + 300 bytes.
constexpr std::size_t FIRST = 324;

// A plugin of many records of every kind that holds names, mixed with records that hold none,
// large enough to be read in parts; offsets gets where each record starts.
std::vector<std::uint8_t> LargePlugin(std::vector<std::size_t>& offsets) {
    std::vector<TestRecord> records;
    std::size_t i = 0;
    for (std::size_t at = FIRST; at < PLUGIN_SPLIT_SIZE + 3 * PLUGIN_PART_SIZE; ++i) {
        const std::string n = std::to_string(i);
        TestRecord record;
        switch (i % 7) {
            case 0: record = {"STAT", {{"NAME", Zstring("st" + n)}, {"MODL", Zstring("m\\s" + n + ".nif")}}}; break;
            case 1: record = {"MISC", {{"NAME", Zstring("mi" + n)}, {"MODL", Zstring("m\\c.nif")}, {"ITEX", Zstring("i\\" + n + ".tga")}}}; break;
            case 2: record = {"INFO", {{"INAM", Zstring(n)}, {"NAME", std::string(150 + i % 90, 'd')}}}; break;
            case 3: record = {"BOOK", {{"NAME", Zstring("bk" + n)}, {"TEXT", "<IMG SRC=\"a/" + n + ".dds\"> <img\tsrc=\"b.dds\">"}}}; break;
            case 4: record = {"LTEX", {{"NAME", Zstring("lt")}, {"DATA", Zstring("t" + n + ".dds")}, {"PTEX", Zstring("p.dds")}}}; break;
            case 5: record = {"BSGN", {{"TNAM", Zstring("sign" + n + ".dds")}, {"NAME", Zstring("")}}}; break;
            default: record = {"DIAL", {{"NAME", Zstring("topic " + n)}, {"DATA", std::string(1, '\0')}}}; break;
        }
        offsets.push_back(at);
        at += test::BuildRecord(record).size();
        records.push_back(std::move(record));
    }
    // The last record holds a name, so that a part lost at the end shows.
    offsets.push_back(offsets.back() + test::BuildRecord(records.back()).size());
    records.push_back({"STAT", {{"NAME", Zstring("last")}, {"MODL", Zstring("m\\last.nif")}}});
    return BuildPlugin(records);
}

// Every name of Plugins/big.esp as read with that many threads, one line each.
std::vector<std::string> NamesRead(unsigned threads) {
    SetWorkerThreads(threads);
    std::vector<std::string> lines;
    ReadPluginResourceNames({{PLUGINS, "big.esp"}}, [&lines](std::size_t, const PluginResourceNames& names) {
        names.ForEach([&lines](const PluginResourceName& name) {
            lines.push_back(std::to_string(name.record) + " " + std::string(name.recordType) + " " +
                            std::string(name.recordId) + " " + std::string(name.field) + " " +
                            std::to_string(name.kind) + " " + std::string(name.name));
        });
    });
    SetWorkerThreads(0);
    return lines;
}

TEST(PluginParts, ALargePluginGivesTheSameNamesOnOneAndOnSeveralThreads) {
    TempDir dir;
    std::vector<std::size_t> offsets;
    const std::vector<std::uint8_t> bytes = LargePlugin(offsets);
    ASSERT_GE(bytes.size(), PLUGIN_SPLIT_SIZE + 2 * PLUGIN_PART_SIZE);
    dir.WriteFile("Plugins/big.esp", bytes);
    const std::vector<std::string> one = NamesRead(1);
    ASSERT_GT(one.size(), offsets.size());
    EXPECT_EQ(one.front().substr(0, 11), "0 STAT st0 ") << one.front();
    EXPECT_NE(one.back().find(" STAT last MODL "), std::string::npos) << one.back();
    for (unsigned threads : {2u, 3u, 8u}) EXPECT_EQ(NamesRead(threads), one) << threads << " threads";
}

// The reference rows and counts that collecting Plugins/big.esp gives with that many threads,
// one line each, against a table of some of its names (one name of each kind of step).
std::vector<std::string> RowsCollected(unsigned threads, bool countOnly) {
    CreateTables();
    for (const auto& [kind, name] : std::vector<std::pair<ResourceKind, std::string>>{
             {KIND_MESHES, "m\\c.nif"}, {KIND_MESHES, "M\\S7.NIF"}, {KIND_MESHES, "m\\last.nif"},
             {KIND_ICONS, "i\\8.tga"}, {KIND_TEXTURES, "p.dds"}, {KIND_TEXTURES, "b.dds"},
             {KIND_TEXTURES, "sign5.dds"}, {KIND_TEXTURES, "t4.dds"}})
        AppendCfgEntry(kind, name, name);
    SortCfgTable();
    Xref.count = 0;
    Xref.counted = 0;
    SetWorkerThreads(threads);
    std::vector<std::string> lines;
    {
        std::optional<CountXrefRowsOnly> counting;
        if (countOnly) counting.emplace();
        CollectPluginReferences(PLUGINS, "big.esp");
    }
    SetWorkerThreads(0);
    for (std::uint32_t i = 0; i < Cfg.count; ++i)
        lines.push_back(std::string(Cfg.entries[i].originalName) + " " + std::to_string(Cfg.entries[i].refCount));
    lines.push_back("rows " + std::to_string(Xref.count) + " counted " + std::to_string(Xref.counted));
    for (std::uint32_t r = 0; r < Xref.count; ++r)
        lines.push_back(std::to_string(Xref.rows[r].entryIndex) + " " + Xref.rows[r].text);
    ReleaseTables();
    return lines;
}

TEST(PluginParts, ALargePluginGivesTheSameRowsOnOneAndOnSeveralThreads) {
    TempDir dir;
    std::vector<std::size_t> offsets;
    dir.WriteFile("Plugins/big.esp", LargePlugin(offsets));
    const std::vector<std::string> one = RowsCollected(1, false);
    constexpr std::size_t ENTRIES = 8;  // a count line for each, then the row count, then the rows
    ASSERT_GT(one.size(), ENTRIES + 1 + offsets.size() / 7);
    for (std::size_t i = 0; i < ENTRIES; ++i) EXPECT_FALSE(one[i].ends_with(" 0")) << one[i];
    for (unsigned threads : {2u, 3u, 8u}) EXPECT_EQ(RowsCollected(threads, false), one) << threads << " threads";
    // Counted only: the same counts from as many rows, none of them stored.
    std::vector<std::string> counts(one.begin(), one.begin() + ENTRIES);
    counts.push_back("rows 0 counted " + std::to_string(one.size() - ENTRIES - 1));
    for (unsigned threads : {1u, 3u}) EXPECT_EQ(RowsCollected(threads, true), counts) << threads << " threads";
}

TEST(PluginParts, StretchesOfRecordsGiveTheNamesOfTheWholeInTurn) {
    TempDir dir;
    std::vector<std::size_t> offsets;
    dir.WriteFile("Plugins/big.esp", LargePlugin(offsets));
    const std::vector<std::string> whole = NamesRead(3);
    SetWorkerThreads(3);
    // Stretches that do not fall on the parts' bounds, and one past the last record.
    for (const std::size_t stretch : {std::size_t{1000}, std::size_t{4099}, offsets.size()}) {
        std::vector<std::string> lines;
        ReadPluginResourceNames({{PLUGINS, "big.esp"}}, [&](std::size_t, const PluginResourceNames& names) {
            for (std::size_t first = 0; first <= names.RecordCount(); first += stretch)
                names.ForEachIn(first, first + stretch, [&lines](const PluginResourceName& name) {
                    lines.push_back(std::to_string(name.record) + " " + std::string(name.recordType) + " " +
                                    std::string(name.recordId) + " " + std::string(name.field) + " " +
                                    std::to_string(name.kind) + " " + std::string(name.name));
                });
        });
        EXPECT_EQ(lines, whole) << stretch;
    }
    SetWorkerThreads(0);
}

// A damaged plugin: where its bytes are changed, and the message that ends the read.
struct DamageCase {
    const char* name;
    std::vector<double> subRecordFaults;  // where (share of the records) a subrecord runs past its record
    bool cutAtEnd;                        // the last record is cut short
};

class PluginPartsDamage : public ::testing::TestWithParam<std::tuple<DamageCase, unsigned>> {};

TEST_P(PluginPartsDamage, ThrowsTheFaultThatComesFirstInTheFile) {
    const auto& [damage, threads] = GetParam();
    TempDir dir;
    std::vector<std::size_t> offsets;
    std::vector<std::uint8_t> bytes = LargePlugin(offsets);
    std::string message;
    for (double share : damage.subRecordFaults) {
        const std::size_t at = offsets[static_cast<std::size_t>(share * static_cast<double>(offsets.size()))];
        bytes[at + 16 + 5] = 0x7F;  // the first subrecord claims more than its record holds
        if (message.empty()) message = "Invalid subrecord in file big.esp at offset " + std::to_string(at);
    }
    if (damage.cutAtEnd) {
        const std::size_t declared = bytes.size() - offsets.back() - 16;
        bytes.resize(bytes.size() - 3);
        if (message.empty())
            message = "Invalid record in file big.esp at offset " + std::to_string(bytes.size()) + " (" +
                      std::to_string(declared - 3) + " vs " + std::to_string(declared) + ")";
    }
    dir.WriteFile("Plugins/big.esp", bytes);
    SetWorkerThreads(threads);
    EXPECT_EQ(test::FormatErrorText([] {
                  ReadPluginResourceNames({{PLUGINS, "big.esp"}}, [](std::size_t, const PluginResourceNames&) {});
              }),
              message);
    SetWorkerThreads(0);
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, PluginPartsDamage,
    ::testing::Combine(::testing::Values(DamageCase{"LateSubRecord", {0.93}, false},
                                         DamageCase{"TwoSubRecordsTheEarlierFirst", {0.55, 0.97}, false},
                                         DamageCase{"CutLastRecord", {}, true},
                                         DamageCase{"SubRecordBeforeACutLastRecord", {0.8}, true}),
                       ::testing::Values(1u, 4u)),
    [](const auto& p) { return std::string(std::get<0>(p.param).name) + "_" + std::to_string(std::get<1>(p.param)); });

}  // namespace
}  // namespace zv
