// The scanning commands read meshes and plugins on several threads: whatever the thread count,
// every output file, list line, deletion and fault stays the same as with one thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "log/message_log.h"
#include "work/scheduler.h"
#include "mod_fixture.h"
#include "operations/operations.h"

namespace zv::test {
namespace {

// Everything a command leaves behind that a user can see.
struct CommandTrace {
    OperationStatus status;
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, std::string>> files;  // the whole folder after it, the log too

    bool operator==(const CommandTrace&) const = default;
};

class ScanThreadsTest : public ModFixture {
protected:
    // Writes the mod anew into the working directory, emptied first (it stays the current one).
    void FreshMod() const {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(entry.path());
        dir.MakeModFolders();
        WriteMod();
    }

    ~ScanThreadsTest() override { SetWorkerThreads(0); }

    // A mod with meshes in nested folders (some naming textures, one not a mesh at all, one
    // that is only a signature), unused files of every kind, and three plugins, one with rows
    // whose texts differ only in case.
    void WriteMod() const {
        for (int i = 0; i < 40; ++i) {
            const std::string texture = Format("t%d\\tex%d.dds", i % 4, i);
            dir.WriteFile("Textures\\" + texture, Format("t%d", i));
            if (i % 3 == 0) dir.WriteFile(Format("Icons\\i%d.tga", i), Format("i%d", i));
            std::vector<std::string> textures{"Textures\\" + texture};
            if (i % 5 == 0) textures.push_back(Format("T%d\\TEX%d.DDS", (i + 1) % 4, i + 1));
            if (i % 7 != 6) WriteMesh(Format("Meshes\\m%d\\d%d\\mesh%d.nif", i % 3, i % 2, i), textures);
        }
        dir.WriteFile("Meshes\\m1\\readme.txt", "not a mesh");
        // Passed over with a warning line, in the middle of the walk (a backslash separates
        // folders where the system takes it as one).
        if (!std::filesystem::path("a\\b").has_parent_path())
            std::ofstream(dir.path() / "Meshes" / "m1" / "d0" / "odd\\name.nif") << "NetImmerse File Format";
        dir.WriteFile("Meshes\\m2\\odd\\name.nif", "NetImmerse File Format");
        std::vector<TestRecord> base, addon, patch;
        for (int i = 0; i < 40; i += 2) {
            base.push_back(NamedRecord("STAT", Format("rock%d", i), "MODL", Format("m%d\\d%d\\mesh%d.nif", i % 3, i % 2, i)));
            if (i % 3 == 0) base.push_back(NamedRecord("MISC", "Cup", "ITEX", Format("i%d.tga", i)));
            if (i % 3 == 0) base.push_back(NamedRecord("MISC", "CUP", "ITEX", Format("I%d.TGA", i)));
            addon.push_back(NamedRecord("LTEX", Format("land%d", i), "DATA", Format("t%d\\tex%d.dds", i % 4, i)));
        }
        patch.push_back(NamedRecord("STAT", "Rock0", "MODL", "M0\\D0\\MESH0.NIF"));
        WritePlugin("Plugins\\Base.esm", base);
        WritePlugin("Plugins\\addon.esp", addon);
        WritePlugin("Plugins\\patch.esp", patch);
    }

    // Runs one command on a freshly written mod with the given thread count.
    template <typename Command>
    CommandTrace Run(unsigned threads, Command command) {
        FreshMod();
        ui.lines.clear();
        SetWorkerThreads(threads);
        const OperationStatus status = command();
        return {status, ui.lines, ModSnapshot(dir)};
    }
};

TEST_F(ScanThreadsTest, EveryCommandGivesTheSameWithOneThreadAsWithSeveral) {
    const std::map<std::string, std::function<OperationStatus()>> commands = {
        {"template", [] { return GenerateConfigTemplate("out.cfg"); }},
        {"report", [] { return CreateUsageReport("out.txt"); }},
        {"report as data", [] { return CreateUsageReportJson("out.json", GameData{}); }},
        {"check", [] { return CheckMissingReferences(GameData{}, false); }},
        {"delete", [] { return DeleteUnusedFiles(); }},
    };
    for (const auto& [name, command] : commands) {
        const CommandTrace one = Run(1, command);
        EXPECT_FALSE(one.lines.empty()) << name;
        for (const unsigned threads : {2u, 5u}) EXPECT_EQ(Run(threads, command), one) << name << " on " << threads;
    }
}

// The thread count of a death test's run.
class PluginFaultTest : public ScanThreadsTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(PluginFaultTest, APluginThatCannotBeReadEndsTheRunAtItsTurn) {
    // The second plugin in list order is cut short; the third is cut too, but comes later.
    const auto cut = [](std::vector<std::uint8_t> bytes) {
        bytes.resize(bytes.size() - 5);
        return bytes;
    };
    FreshMod();
    dir.WriteFile("Plugins\\addon.esp", cut(BuildPlugin({NamedRecord("STAT", "x", "MODL", "x.nif")})));
    dir.WriteFile("Plugins\\patch.esp", cut(BuildPlugin({NamedRecord("STAT", "y", "MODL", "y.nif")})));
    SetWorkerThreads(GetParam());
    SetUi(nullptr);
    EXPECT_EXIT(GenerateConfigTemplate("out.cfg"), ::testing::ExitedWithCode(1), "Invalid record in file addon\\.esp");
    EXPECT_EXIT(DeleteUnusedFiles(), ::testing::ExitedWithCode(1), "Invalid record in file addon\\.esp");
    // The deletion stopped at its first scan: nothing deleted, nothing logged after the fault.
    EXPECT_EQ(Log().substr(0, Log().find("at offset")),
              "Deleting unreferenced resource files:\r\n\r\nERROR: Invalid record in file addon.esp ");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.cfg"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Icons" / "i3.tga"));  // unused, but its scan never ended
}

INSTANTIATE_TEST_SUITE_P(Threads, PluginFaultTest, ::testing::Values(1u, 2u, 5u));

}  // namespace
}  // namespace zv::test
