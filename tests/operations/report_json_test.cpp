// The usage report as JSON: its layout field by field, and the same resources, dependants and
// unused files as the text report of the same mod; names that are not UTF-8.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "work/scheduler.h"
#include "mod_fixture.h"
#include "operations/operations.h"
#include "operations/report_json.h"
#include "support/sample_mod.h"

namespace zv::test {
namespace {

using nlohmann::json;

constexpr const char* RULE = "---------------------------------------------------";

// One resource block of the text report: "LABEL    name:" and its rows.
struct TextBlock {
    std::string label;
    std::string name;
    std::vector<std::string> rows;  // empty for "NOT REFERENCED"

    bool operator==(const TextBlock&) const = default;
};

// What the text report lists: the unused files and the resource blocks.
struct TextReport {
    std::vector<std::string> unused;
    std::vector<TextBlock> blocks;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

TextReport ParseTextReport(const std::string& text) {
    const std::vector<std::string> lines = Lines(text);
    TextReport report;
    std::size_t i = 0;
    while (i < lines.size() && lines[i] != RULE && lines[i] != "ALL RESOURCE FILES ARE REFERENCED BY ESP/ESM FILES") ++i;
    for (++i; i < lines.size() && lines[i] != RULE; ++i) report.unused.push_back(lines[i].substr(2));
    for (i += 2; i < lines.size(); ++i) {
        TextBlock block;
        block.label = lines[i].substr(0, lines[i].find(' '));
        block.name = lines[i].substr(9, lines[i].size() - 10);
        for (++i; i < lines.size() && !lines[i].empty(); ++i)
            if (lines[i] != "  NOT REFERENCED") block.rows.push_back(lines[i].substr(2));
        report.blocks.push_back(block);
    }
    return report;
}

std::string Label(const std::string& kind) {
    if (kind == "icon") return "ICON";
    if (kind == "texture") return "TEXTURE";
    return "MESH";
}

// The fields of a record part as the schema has them: null for a mesh, else type, id, field.
void ExpectRecordLayout(const json& record, bool fromPlugin) {
    if (!fromPlugin) {
        EXPECT_TRUE(record.is_null());
        return;
    }
    ASSERT_TRUE(record.is_object());
    for (const char* key : {"type", "id", "field"}) EXPECT_TRUE(record.at(key).is_string()) << key;
}

void ExpectMissingLayout(const json& missing) {
    EXPECT_TRUE(missing.at("checked").is_number_unsigned());
    ASSERT_TRUE(missing.at("missing").is_array());
    for (const json& m : missing.at("missing")) {
        for (const char* key : {"kind", "name", "file", "line"}) EXPECT_TRUE(m.at(key).is_string()) << key;
        ExpectRecordLayout(m.at("record"), m.at("file").get<std::string>().starts_with("Plugins\\"));
    }
}

// Every field of the usage report document with the type the schema gives it.
void ExpectReportLayout(const json& doc) {
    EXPECT_EQ(doc.at("schema"), "zorvalith-usage-report");
    EXPECT_EQ(doc.at("version"), 1);
    EXPECT_TRUE(doc.at("folder").is_string());
    ASSERT_TRUE(doc.at("resources").is_array());
    for (const json& r : doc.at("resources")) {
        EXPECT_TRUE(r.at("kind") == "icon" || r.at("kind") == "texture" || r.at("kind") == "mesh");
        EXPECT_TRUE(r.at("name").is_string());
        EXPECT_TRUE(r.at("path").is_string());
        EXPECT_TRUE(r.at("size").is_number_unsigned());
        EXPECT_TRUE(r.at("used").is_boolean());
        if (r.at("used") == true)
            EXPECT_TRUE(r.at("unusedReason").is_null());
        else
            EXPECT_TRUE(r.at("unusedReason") == "no reference" || r.at("unusedReason") == "only through unused meshes");
        for (const json& d : r.at("dependants")) {
            EXPECT_TRUE(d.at("kind") == "plugin" || d.at("kind") == "mesh" || d.at("kind") == "keep");
            EXPECT_TRUE(d.at("file").is_string());
            EXPECT_TRUE(d.at("text").is_string());
            ExpectRecordLayout(d.at("record"), d.at("kind") != "mesh");
        }
    }
    ASSERT_TRUE(doc.at("unused").is_array());
    for (const json& path : doc.at("unused")) EXPECT_TRUE(path.is_string());
    // Only a mod whose folders are spelled otherwise on disk than the texts spell them has it.
    EXPECT_FALSE(doc.contains("unusedStoredPaths"));
    ExpectMissingLayout(doc.at("missingReferences"));
}

class ReportJsonTest : public ModFixture {
protected:
    // The report's example mod, a texture named by a plugin and a used mesh, and two names
    // that nothing holds.
    ReportJsonTest() {
        dir.WriteFile("Icons\\a.tga", "icon");
        WriteMesh("Meshes\\sub\\chair.nif", {"wood.dds", "Textures\\Rock.tga", "gone.dds"});
        WriteMesh("Meshes\\lamp.nif", {"Textures\\glow.dds"});
        for (const char* t : {"Textures\\wood.dds", "Textures\\glow.dds", "Textures\\sky.dds", "Textures\\rock.dds"})
            dir.WriteFile(t, "tex");
        WritePlugin("Plugins\\mod.esp", {NamedRecord("MISC", "cup", "ITEX", "a.tga"),
                                         NamedRecord("STAT", "chair", "MODL", "sub\\chair.nif"),
                                         NamedRecord("LTEX", "rock", "DATA", "rock.dds"),
                                         NamedRecord("STAT", "vase", "MODL", "vase.nif")});
        WritePlugin("Plugins\\more.esp", {NamedRecord("STAT", "chair2", "MODL", "SUB\\CHAIR.NIF")});
    }

    json ReadJson(const char* file) const { return json::parse(dir.ReadFile(file)); }
};

// Writes both reports of the working folder and checks that the JSON document lists the same
// resources with the same dependants, and marks unused exactly the files of the text's list.
void ExpectTheSameReports(const TempDir& dir, std::size_t resources) {
    ASSERT_EQ(CreateUsageReport("usage.txt"), OperationStatus::Completed);
    ASSERT_EQ(CreateUsageReportJson("usage.json", {}), OperationStatus::Completed);
    const TextReport text = ParseTextReport(dir.ReadFile("usage.txt"));
    const json doc = json::parse(dir.ReadFile("usage.json"));
    ExpectReportLayout(doc);

    std::vector<TextBlock> blocks;
    for (const json& r : doc.at("resources")) {
        TextBlock block{Label(r.at("kind")), r.at("name"), {}};
        for (const json& d : r.at("dependants")) block.rows.push_back(d.at("text"));
        blocks.push_back(block);
    }
    EXPECT_EQ(blocks, text.blocks);
    EXPECT_EQ(doc.at("unused").get<std::vector<std::string>>(), text.unused);
    EXPECT_EQ(text.blocks.size(), resources);
    for (const json& r : doc.at("resources")) {
        const std::string path = r.at("path");
        const bool listed = std::find(text.unused.begin(), text.unused.end(), path) != text.unused.end();
        EXPECT_EQ(r.at("used"), !listed) << path;
    }
}

TEST_F(ReportJsonTest, HoldsWhatTheTextReportHolds) {
    ExpectTheSameReports(dir, 7);  // a.tga, four textures, two meshes
}

TEST_F(ReportJsonTest, HoldsWhatTheTextReportHoldsWithCompanionsKeptFilesAndBookArt) {
    for (const char* folder : {"Icons", "Textures", "Meshes", "Plugins"}) std::filesystem::remove_all(dir.path() / folder);
    WriteSampleMod(dir.path());
    ExpectTheSameReports(dir, 20);
    const json doc = json::parse(dir.ReadFile("usage.json"));
    std::vector<std::string> kinds;
    for (const json& r : doc.at("resources"))
        for (const json& d : r.at("dependants")) kinds.push_back(d.at("kind"));
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "keep"), kinds.end());
}

TEST_F(ReportJsonTest, NamesEachDependantsFileRecordAndField) {
    ASSERT_EQ(CreateUsageReportJson("usage.json", {}), OperationStatus::Completed);
    const json doc = ReadJson("usage.json");
    auto resource = [&doc](const std::string& path) {
        for (const json& r : doc.at("resources"))
            if (r.at("path") == path) return r;
        return json();
    };
    const json chair = resource("Meshes\\sub\\chair.nif");
    ASSERT_EQ(chair.at("dependants").size(), 2u);
    EXPECT_EQ(chair.at("dependants")[0].at("file"), "Plugins\\mod.esp");
    EXPECT_EQ(chair.at("dependants")[0].at("record"), (json{{"type", "STAT"}, {"id", "chair"}, {"field", "MODL"}}));
    EXPECT_EQ(chair.at("dependants")[1].at("file"), "Plugins\\more.esp");
    EXPECT_EQ(chair.at("size"), 0u + dir.ReadFile("Meshes/sub/chair.nif").size());

    const json rock = resource("Textures\\rock.dds");
    ASSERT_EQ(rock.at("dependants").size(), 2u);  // the plugin row first, then the mesh
    EXPECT_EQ(rock.at("dependants")[0].at("kind"), "plugin");
    EXPECT_EQ(rock.at("dependants")[0].at("record").at("field"), "DATA");
    EXPECT_EQ(rock.at("dependants")[1], (json{{"kind", "mesh"}, {"file", "Meshes\\sub\\chair.nif"}, {"record", nullptr},
                                              {"text", "sub\\chair.nif"}}));

    EXPECT_EQ(resource("Textures\\sky.dds").at("unusedReason"), "no reference");
    EXPECT_EQ(resource("Textures\\glow.dds").at("unusedReason"), "only through unused meshes");
    EXPECT_EQ(resource("Meshes\\lamp.nif").at("unusedReason"), "no reference");
    EXPECT_EQ(resource("Icons\\a.tga").at("used"), true);
}

// Folders spelled on disk otherwise than the texts spell them: every path that the document
// gives is also given as it is on disk, so that a script on a case-sensitive system can open it.
TEST_F(ReportJsonTest, GivesEachPathAsItIsOnDiskWhereTheFoldersAreSpelledOtherwise) {
    namespace fs = std::filesystem;
    for (const char* folder : {"Icons", "Textures", "Meshes", "Plugins"}) {
        std::string lower(folder);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        fs::rename(dir.path() / folder, dir.path() / (lower + ".tmp"));
        fs::rename(dir.path() / (lower + ".tmp"), dir.path() / lower);
    }
    if (fs::exists(dir.path() / "Icons")) GTEST_SKIP() << "the file system folds case";
    ASSERT_EQ(CreateUsageReportJson("usage.json", {}), OperationStatus::Completed);
    const json doc = ReadJson("usage.json");
    const auto onDisk = [this](const json& item, const char* field) {
        const std::string stored = item.value("storedPath", item.at(field).get<std::string>());
        std::string native = stored;
        std::replace(native.begin(), native.end(), '\\', '/');
        EXPECT_TRUE(fs::is_regular_file(dir.path() / native)) << stored;
        return stored;
    };
    std::size_t plugins = 0;
    for (const json& r : doc.at("resources")) {
        EXPECT_NE(r.at("path").get<std::string>(), onDisk(r, "path"));
        for (const json& d : r.at("dependants")) {
            if (d.at("kind") == "keep" || d.at("file").is_null()) continue;
            const std::string stored = onDisk(d, "file");
            if (d.at("kind") == "plugin") {
                ++plugins;
                EXPECT_TRUE(stored.starts_with("plugins\\")) << stored;
            }
        }
    }
    EXPECT_GT(plugins, 0u);
    ASSERT_FALSE(doc.at("unused").empty());
    for (const json& path : doc.at("unused")) {
        const json& stored = doc.at("unusedStoredPaths").at(path.get<std::string>());
        EXPECT_NE(stored, path);
        std::string native = stored.get<std::string>();
        std::replace(native.begin(), native.end(), '\\', '/');
        EXPECT_TRUE(fs::is_regular_file(dir.path() / native)) << stored;
    }
    EXPECT_EQ(doc.at("resources")[0].at("path"), "Icons\\a.tga");
    EXPECT_EQ(doc.at("resources")[0].at("storedPath"), "icons\\a.tga");
}

TEST_F(ReportJsonTest, CarriesTheMissingReferencesAsTheCheckListsThem) {
    ASSERT_EQ(CreateUsageReportJson("usage.json", {}), OperationStatus::Completed);
    const json missing = ReadJson("usage.json").at("missingReferences");
    ASSERT_EQ(CheckMissingReferences({}, false), OperationStatus::ProblemsFound);
    std::vector<std::string> lines;
    for (const json& m : missing.at("missing")) lines.push_back(m.at("line"));
    lines.push_back(Format("%u references checked, %u missing", missing.at("checked").get<unsigned>(),
                           static_cast<unsigned>(missing.at("missing").size())));
    EXPECT_EQ(lines, (std::vector<std::string>{"MISSING  TEXTURE  gone.dds  <- Meshes\\sub\\chair.nif",
                                               "MISSING  MESH     vase.nif  <- Plugins\\mod.esp  STAT vase",
                                               "9 references checked, 2 missing"}));
    EXPECT_EQ(ui.lines.back(), lines.back());
    EXPECT_EQ(missing.at("missing")[1],
              (json{{"kind", "mesh"}, {"name", "vase.nif"}, {"file", "Plugins\\mod.esp"},
                    {"record", {{"type", "STAT"}, {"id", "vase"}, {"field", "MODL"}}}, {"line", lines[1]}}));
}

TEST_F(ReportJsonTest, CheckAsJsonGoesToTheListLineByLine) {
    ASSERT_EQ(CheckMissingReferences({}, true), OperationStatus::ProblemsFound);
    std::string document;
    for (const std::string& line : ui.lines) document += line + "\n";
    const json doc = json::parse(document);
    EXPECT_EQ(doc.at("schema"), "zorvalith-missing-references");
    EXPECT_EQ(doc.at("version"), 1);
    EXPECT_TRUE(doc.at("folder").is_string());
    ExpectMissingLayout(doc);
    EXPECT_EQ(doc.at("checked"), 9);
    EXPECT_EQ(doc.at("missing").size(), 2u);
}

// The documents are written piece by piece as they go: each must be laid out exactly as the
// library lays out the whole document (indent of two, "[]" for an empty list, escapes).
class ReportJsonLayoutTest : public ReportJsonTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUpMod(const std::string& mod) {
        if (mod == "example") {
            // Quotes, a tab, a control byte and a Latin-1 byte in a record's id and a missing name.
            WritePlugin("Plugins\\odd.esp", {NamedRecord("MISC", "cup \"big\"\t\x01 caf\xE9", "ITEX", "a.tga"),
                                             NamedRecord("MISC", "bowl", "ITEX", "caf\xE9.tga")});
            return;
        }
        for (const char* folder : {"Icons", "Textures", "Meshes", "Plugins"})
            std::filesystem::remove_all(dir.path() / folder);
        dir.MakeModFolders();
        if (mod == "nothing missing") {
            dir.WriteFile("Icons\\a.tga", "icon");
            dir.WriteFile("Textures\\lone.dds", "tex");
            WritePlugin("Plugins\\mod.esp", {NamedRecord("MISC", "cup", "ITEX", "a.tga")});
        }
        if (mod == "no icons") {
            // The icons' part is empty: the textures' first item opens the list.
            dir.WriteFile("Textures\\lone.dds", "tex");
            dir.WriteFile("Textures\\used.dds", "tex");
            WriteMesh("Meshes\\m.nif", {"used.dds"});
            WritePlugin("Plugins\\mod.esp", {NamedRecord("STAT", "rock", "MODL", "m.nif")});
        }
        if (mod == "names as stored") {
            // The report's check takes the meshes' names as its walk kept them: each must come
            // out as the mesh stores it (its prefix, separators and case, cut at a NUL), as the
            // check that reads the meshes itself finds it; a file that is no mesh names nothing.
            dir.WriteFile("Textures\\here.dds", "tex");
            WriteMesh("Meshes\\a.nif", {"Textures\\gone.dds", "TEXTURES/sub/far.tga", "here.dds",
                                        std::string("padded.dds\0\0junk", 16), "textures\\gone.dds"});
            WriteMesh("Meshes\\sub\\b.nif", {"gone.dds", "Textures\\Textures\\twice.dds"});
            dir.WriteFile("Meshes\\notes.txt", "not a mesh");
            WritePlugin("Plugins\\mod.esp", {NamedRecord("STAT", "rock", "MODL", "a.nif")});
        }
        if (mod == "a plugin in parts") {
            // Enough records for the plugin to be checked in several parts beside the scans: each
            // part's missing names come once, in record order, as the check finds them.
            dir.WriteFile("Icons\\here.tga", "icon");
            std::vector<TestRecord> records;
            for (int i = 0; i < 9000; ++i) {
                const std::string icon = i % 3 == 0 ? "here.tga" : Format("gone%d.tga", i % 5000);
                records.push_back(NamedRecord("MISC", Format("cup%d", i), "ITEX", icon));
            }
            WritePlugin("Plugins\\mod.esp", records);
        }
        if (mod == "many resources") {
            // Enough for the resources to be written in several pieces.
            std::vector<TestRecord> records;
            for (int i = 0; i < 300; ++i) {
                const std::string name = Format("i%03d.tga", i);
                dir.WriteFile("Icons\\" + name, "icon");
                if (i % 3 != 0) records.push_back(NamedRecord("MISC", Format("cup%d", i), "ITEX", name));
            }
            WritePlugin("Plugins\\mod.esp", records);
        }
    }
};

void ExpectTheLibrarysLayout(const std::string& document) {
    ASSERT_FALSE(document.empty());
    EXPECT_EQ(document, nlohmann::ordered_json::parse(document).dump(2) + "\n");
}

TEST_P(ReportJsonLayoutTest, IsLaidOutAsTheLibraryDumpsItWithOneThreadOrSeveral) {
    SetUpMod(GetParam());
    SetWorkerThreads(1);
    ASSERT_EQ(CreateUsageReportJson("usage.json", {}), OperationStatus::Completed);
    const std::string report = dir.ReadFile("usage.json");
    SetWorkerThreads(3);
    ASSERT_EQ(CreateUsageReportJson("usage.json", {}), OperationStatus::Completed);
    SetWorkerThreads(0);
    EXPECT_EQ(dir.ReadFile("usage.json"), report);
    ExpectTheLibrarysLayout(report);
    ExpectReportLayout(json::parse(report));

    (void)CheckMissingReferences({}, true);
    std::string check;
    for (const std::string& line : ui.lines) check += line + "\n";
    ExpectTheLibrarysLayout(check.substr(check.find("{\n")));
    EXPECT_EQ(json::parse(report).at("missingReferences").at("missing"),
              json::parse(check.substr(check.find("{\n"))).at("missing"));
}

INSTANTIATE_TEST_SUITE_P(Mods, ReportJsonLayoutTest,
                         ::testing::Values("example", "nothing missing", "empty", "no icons", "names as stored",
                                           "a plugin in parts", "many resources"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             std::string name = param.param;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(JsonText, KeepsUtf8AndReadsOtherBytesAsLatin1) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"plain\\name.dds", "plain\\name.dds"},
        {"caf\xC3\xA9.dds", "caf\xC3\xA9.dds"},       // UTF-8 as it is
        {"caf\xE9.dds", "caf\xC3\xA9.dds"},           // a Latin-1 byte
        {"\xC3", "\xC3\x83"},                         // a sequence cut short
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},  // a surrogate is no UTF-8
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},             // nor an overlong form
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonText(c.bytes), c.text);
        EXPECT_NO_THROW((void)json(JsonText(c.bytes)).dump());
    }
}

}  // namespace
}  // namespace zv::test
