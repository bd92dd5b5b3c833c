// A mesh or a plugin larger than the memory the process may use ends the run with a message
// that names the file, not with an uncaught exception.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "log/message_log.h"
#include "mod_fixture.h"
#include "operations/format_faults.h"
#include "plugins/plugin_file.h"
#include "references/mesh_textures.h"
#include "resources/nif_textures.h"
#include "support/rename_rewrites.h"
#include "support/process.h"

namespace zv::test {
namespace {

constexpr std::size_t BIG_FILE = std::size_t{96} << 20;

// Runs the reader with room for far less than the file holds.
[[maybe_unused]] void ReadWithLittleMemory(const std::function<void()>& read) {  // not under ASan
    LimitMemory(std::size_t{32} << 20);
    read();
}

struct BigFileCase {
    const char* name;
    const char* path;  // below the mod folder
    std::function<std::vector<std::uint8_t>()> build;
    std::function<void()> read;
    const char* message;
};

void PrintTo(const BigFileCase& c, std::ostream* os) { *os << c.name; }

class OutOfMemoryTest : public ModFixture, public ::testing::WithParamInterface<BigFileCase> {};

TEST_P(OutOfMemoryTest, EndsTheRunNamingTheFile) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the test allows";
#else
    if (!MemoryCanBeLimited()) GTEST_SKIP() << "this system cannot limit the memory of a process";
    const BigFileCase& c = GetParam();
    dir.WriteFile(c.path, c.build());
    SetUi(nullptr);
    std::string pattern = "^";
    pattern += Literal(c.message);
    pattern += "\n$";
    EXPECT_EXIT(ReadWithLittleMemory(c.read), ::testing::ExitedWithCode(1), pattern);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Files, OutOfMemoryTest,
    ::testing::Values(
        BigFileCase{"Mesh", "Meshes/big.nif",
                    [] {
                        std::vector<std::uint8_t> mesh = BuildNif({});
                        mesh.resize(BIG_FILE, 0);
                        return mesh;
                    },
                    [] { ReportingFormatErrors([] { test::RenameMesh("Meshes\\big.nif"); }); }, "Not enough memory to read file Meshes\\big.nif"},
        BigFileCase{"Plugin", "Plugins/big.esp",
                    [] {
                        TestRecord record = NamedRecord("STAT", "big", "MODL", "big.nif");
                        record.subs.push_back({"DATA", std::string(BIG_FILE, 'd')});
                        return BuildPlugin({record});
                    },
                    [] { ReportingFormatErrors([] { PluginFile("Plugins\\", "big.esp").ReadAllObjects(); }); },
                    "Not enough memory to read file Plugins\\big.esp"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zv::test
