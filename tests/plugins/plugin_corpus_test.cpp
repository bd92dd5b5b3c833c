// The plugin model on real plugins: every one reads whole and saves back byte for byte but for
// the record count, and a rename of all its meshes changes only those names.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>

#include "log/message_log.h"
#include "plugin_test_util.h"
#include "plugins/plugin_file.h"
#include "references/plugin_refs.h"
#include "support/rename_rewrites.h"
#include "support/corpus.h"
#include "tables/cfg_table.h"
#include "tables/tables.h"
#include "tables/xref_table.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using test::PLUGINS;
using test::TempDir;

// The plugins of the corpus; without the corpus one empty name, whose tests are skipped.
std::vector<std::string> CorpusPlugins() {
    // Runs while the tests are being registered, outside any test body, so file system errors go
    // into an error code and end the search instead of being thrown.
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(test::CorpusFile("plugins"), error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error)) names.push_back(it->path().filename().string());
    // A directory iterator promises no order; sorting keeps the order of the tests the same from
    // run to run.
    std::sort(names.begin(), names.end());
    // An empty list would register no test, and nothing would show up as skipped.
    if (names.empty()) names.emplace_back();
    return names;
}

// The file offset of the record count: behind the TES3 header and the subrecords before HEDR.
std::size_t CountOffset(const PluginFile& plugin) {
    // The distance between two pointers gives the place of the HEDR data, so that data must still
    // lie inside the block of its record, as it does after reading. With HEDR as the first
    // subrecord the distance is 8, its own header. FindHedr must not be null, which the caller
    // asserts beforehand.
    const PluginRecord& tes3 = *plugin.records().at(0);
    return OBJECT_HEADER_SIZE + static_cast<std::size_t>(plugin.FindHedr()->data() - tes3.data().data()) +
           HEDR_RECORD_COUNT_OFFSET;
}

class CorpusPlugin : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        ZV_REQUIRE_CORPUS("plugins/" + GetParam());
        // An empty name turns the path above into the folder itself, so this catches a corpus
        // folder that is there but has no files.
        if (GetParam().empty()) GTEST_SKIP() << "the corpus folder of plugins holds no plugin";
        original = test::ReadBytes(test::CorpusFile("plugins/" + GetParam()));
        // The tests save over this copy in the temporary folder, never over the corpus, and
        // compare with the bytes kept in original.
        dir.WriteFile("Plugins/" + GetParam(), original);
    }
    TempDir dir;
    std::string original;
};

TEST_P(CorpusPlugin, SavesBackAllButTheRecordCount) {
    PluginFile plugin(PLUGINS, GetParam());
    plugin.ReadAllObjects();
    ASSERT_GT(plugin.records().size(), 1u);
    ASSERT_TRUE(TypeIs(plugin.records()[0]->type(), "TES3"));
    ASSERT_NE(plugin.FindHedr(), nullptr);
    ASSERT_EQ(plugin.FindHedr()->length(), HEDR_DATA_SIZE);
    std::size_t total = 0;
    for (const auto& record : plugin.records()) total += OBJECT_HEADER_SIZE + record->size();
    // A record left out or a trailing piece ignored by the reader would make the sum smaller than
    // the file.
    EXPECT_EQ(total, original.size());  // read whole

    // Worked out before the save, while the model is just as it was read.
    const std::size_t offset = CountOffset(plugin);
    plugin.SaveFile();
    std::string expected = original;
    // The TES3 record does not count itself, hence one less than the list holds.
    const auto count = static_cast<std::uint32_t>(plugin.records().size() - 1);
    // The count is stored with its low byte first: 300 records (0x12C) become 2C 01 00 00.
    for (std::size_t i = 0; i < 4; ++i) expected[offset + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
    EXPECT_EQ(dir.ReadFile("Plugins/" + GetParam()), expected);

    // Saved once with the right count, a second save is an exact copy.
    PluginFile again(PLUGINS, GetParam());
    again.ReadAllObjects();
    again.SaveFile();
    EXPECT_EQ(dir.ReadFile("Plugins/" + GetParam()), expected);
}

TEST_P(CorpusPlugin, RenamingEveryMeshChangesOnlyTheMeshNames) {
    TablesLifetime tables;
    std::vector<std::string> meshes;
    {
        // The block ends the life of this model before the same file is collected from and
        // rewritten below.
        PluginFile plugin(PLUGINS, GetParam());
        plugin.ReadAllObjects();
        for (const auto& record : plugin.records()) {
            const SubRecord* modl = record->FindSubRecord("MODL");
            if (modl == nullptr) continue;
            const std::string name = modl->Text();
            // A look-up without a match gives Cfg.count, so a smaller index means the mesh is
            // already listed. A mesh used by ten records gets one entry.
            if (FindCfgEntry(KIND_MESHES, name.c_str()) < Cfg.count) continue;
            // The size of the table before the new entry serves as a number, which keeps the new
            // names distinct: r\0.nif, r\1.nif and so on.
            const std::string newName = "r\\" + std::to_string(Cfg.count) + ".nif";
            Cfg.entries[AppendCfgEntry(KIND_MESHES, name, newName)].renamedCount = 1;
            // Sorted inside the loop because the next record is looked up in this table. The index
            // from the append is used up before entries can move.
            SortCfgTable();
        }
    }
    CollectPluginReferences(PLUGINS, GetParam());
    std::uint32_t refs = 0;
    for (std::uint32_t i = 0; i < Cfg.count; ++i) refs += Cfg.entries[i].refCount;
    // Both results of the collection must agree: one cross reference for each reference counted in
    // the entries.
    EXPECT_EQ(Xref.count, refs);
    if (Cfg.count == 0) {
        EXPECT_EQ(Xref.count, 0u);
        return;
    }
    // The collection's counts are cleared before the update; their sum lives on in refs, which the
    // log line below must report.
    for (std::uint32_t i = 0; i < Cfg.count; ++i) Cfg.entries[i].refCount = 0;
    ASSERT_TRUE(OpenCurrentFile(LOG_FILE_NAME));
    test::UpdatePlugin(PLUGINS, GetParam());
    // The log is closed before it is read back, so that its text is complete on disk.
    ASSERT_TRUE(CloseCurrentFile());
    EXPECT_NE(dir.ReadFile(LOG_FILE_NAME).find("  Updated " + std::to_string(refs) + " fields\r\n"), std::string::npos);

    // The untouched bytes go into a second folder so that both states can be loaded as models and
    // compared piece by piece.
    dir.WriteFile("Original/" + GetParam(), original);
    PluginFile before("Original\\", GetParam());
    before.ReadAllObjects();
    PluginFile after(PLUGINS, GetParam());
    after.ReadAllObjects();
    ASSERT_EQ(after.records().size(), before.records().size());
    for (std::size_t r = 0; r < before.records().size(); ++r) {
        const PluginRecord& was = *before.records()[r];
        const PluginRecord& now = *after.records()[r];
        ASSERT_EQ(now.type(), was.type()) << r;
        EXPECT_EQ(now.headerWord1(), was.headerWord1()) << r;
        EXPECT_EQ(now.headerWord2(), was.headerWord2()) << r;
        ASSERT_EQ(now.subRecords().size(), was.subRecords().size()) << r;
        const SubRecord* firstModl = was.FindSubRecord("MODL");
        for (std::size_t s = 0; s < was.subRecords().size(); ++s) {
            const SubRecord& a = *was.subRecords()[s];
            const SubRecord& b = *now.subRecords()[s];
            ASSERT_EQ(b.type(), a.type());
            // Compared by address, not by type: a second MODL in the same record is not the mesh
            // name and has to come back unchanged.
            if (&a == firstModl) {
                const std::uint32_t index = FindCfgEntry(KIND_MESHES, a.Text().c_str());
                ASSERT_LT(index, Cfg.count);
                // HEDR is left out of the byte comparison because an update changes its count and
                // its note.
                EXPECT_EQ(b.Text(), Cfg.entries[index].newName);
            } else if (&a != before.FindHedr()) {
                EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(b.data()), b.length()),
                          std::string_view(reinterpret_cast<const char*>(a.data()), a.length()));
            }
        }
    }
    // The note starts 8 bytes into the HEDR data and is read up to its first zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.FindHedr()->data()) + 8), PLUGIN_NOTE);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusPlugin, ::testing::ValuesIn(CorpusPlugins()),
                         [](const auto& p) {
                             // GoogleTest accepts letters, digits and underscores in a test name,
                             // so "my mod.esp" turns into "my_mod_esp". The empty parameter needs
                             // a name of its own.
                             std::string name = p.param.empty() ? "NoCorpus" : "";
                             for (char c : p.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
}  // namespace zv
