// Case twins: files of one folder whose stored paths differ only in case (two versions of a mod
// unpacked on a system whose names keep case). Each walk warns of each pair once, the report
// counts both as used when either is, and the deletion keeps both.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "mod_fixture.h"
#include "operations/operations.h"

namespace zv::test {
namespace {

constexpr const char* TWIN_WARNING =
    "WARNING! Textures\\DU\\a.dds and Textures\\du\\a.dds differ only in case; the game loads only one of them";

class CaseTwinsTest : public ModFixture {
protected:
    void SetUp() override {
        dir.WriteFile("Textures/DU/a.dds", "upper");
        dir.WriteFile("Textures/du/a.dds", "lower");
        if (dir.ReadFile("Textures/DU/a.dds") != "upper") GTEST_SKIP() << "the file system folds case";
        dir.WriteFile("Textures/sky.dds", "unused");
        WriteMesh("Meshes/chair.nif", {"du\\a.dds"});
        WritePlugin("Plugins/mod.esp", {NamedRecord("STAT", "chair", "MODL", "chair.nif")});
    }
    // How often the list shows a line.
    std::ptrdiff_t Shown(const std::string& line) const { return std::count(ui.lines.begin(), ui.lines.end(), line); }
};

TEST_F(CaseTwinsTest, TheReportWarnsOnceAndCountsBothAsUsed) {
    ASSERT_EQ(CreateUsageReport("usage.txt"), OperationStatus::Completed);
    EXPECT_EQ(Shown(TWIN_WARNING), 1);
    const std::string report = dir.ReadFile("usage.txt");
    const std::string unused = report.substr(0, report.find("\r\n\r\n", report.find("LIST OF RESOURCE FILES")));
    EXPECT_NE(unused.find("Textures\\sky.dds"), std::string::npos) << report;
    EXPECT_EQ(unused.find("a.dds"), std::string::npos) << report;
}

TEST_F(CaseTwinsTest, TheDeletionKeepsBothEvenWhenNeitherIsUsed) {
    WritePlugin("Plugins/mod.esp", {});
    ASSERT_EQ(DeleteUnusedFiles(), OperationStatus::Completed);
    EXPECT_EQ(FilesBelow(dir, "Textures"), (std::vector<std::string>{"DU/a.dds", "du/a.dds"}));
    EXPECT_GE(Shown(TWIN_WARNING), 1);
}

// A run that walks a folder more than once still warns of each pair once.
struct TwinRun {
    const char* name;
    OperationStatus (*run)();
};

void PrintTo(const TwinRun& c, std::ostream* os) { *os << c.name; }

const TwinRun TWIN_RUNS[] = {
    {"Delete", [] { return DeleteUnusedFiles(); }},
    {"DeletePreview", [] { return DeleteUnusedFiles(DeleteMode::DryRun); }},
    {"Report", [] { return CreateUsageReport("usage.txt"); }},
    {"ReportJson", [] { return CreateUsageReportJson("usage.json", {}); }},
};

class CaseTwinRunTest : public CaseTwinsTest, public ::testing::WithParamInterface<TwinRun> {};

TEST_P(CaseTwinRunTest, WarnsOfEachPairOnce) {
    WriteMesh("Meshes/lamp.nif", {"sky.dds"});
    WriteMesh("Meshes/LAMP.nif", {"sky.dds"});
    ASSERT_EQ(GetParam().run(), OperationStatus::Completed);
    EXPECT_EQ(Shown(TWIN_WARNING), 1);
    EXPECT_EQ(Shown("WARNING! Meshes\\LAMP.nif and Meshes\\lamp.nif differ only in case; the game loads only one of "
                    "them"),
              1);
}

INSTANTIATE_TEST_SUITE_P(Runs, CaseTwinRunTest, ::testing::ValuesIn(TWIN_RUNS),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zv::test
