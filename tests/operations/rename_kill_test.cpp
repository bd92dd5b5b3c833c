// A rename killed with SIGKILL at many points: before every call of the program that changes a
// file or flushes one, in turn. After each kill, either the rename had finished and the mod is
// the finished run's, or it is found interrupted; either way undo brings every file back byte for
// byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <string>

#include "generated_mod.h"
#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;

// The most kill points one run of the test tries; spread evenly when the rename has more.
constexpr long MAX_KILL_POINTS = 150;

// Sets an environment variable for the test's life.
class EnvScope {
public:
    EnvScope(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvScope() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

class RenameKillTest : public ModFixture {
protected:
    // Runs the command line program in the mod folder; with killAt > 0 it is killed before its
    // killAt-th file-changing call.
    CliRun Run(const std::string& arguments, long killAt = 0) const {
        const EnvScope at("ZV_KILL_AT", std::to_string(killAt));
        return RunCli("-C \"" + dir.path().string() + "\" " + arguments, scratch.path());
    }

    // The number of file-changing calls of a whole command, counted in a run that is not killed.
    long CountCalls(const std::string& command = "rename mod.cfg") const {
        const fs::path count = scratch.path() / "count.txt";
        const EnvScope file("ZV_KILL_COUNT", count.string());
        const CliRun run = Run(command);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return std::stol(ReadBytes(count));
    }

    // Puts the mod folder back to the generated one, with unused files for a delete when asked.
    void Reset(bool unused = false) const {
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
        dir.MakeModFolders();
        WriteGeneratedMod(*this);
        if (!unused) return;
        for (int i = 0; i < 6; ++i) {
            dir.WriteFile("Textures/unused/t" + std::to_string(i) + ".dds", "texture " + std::to_string(i));
            dir.WriteFile("Icons/old/i" + std::to_string(i) + ".tga", "icon " + std::to_string(i));
        }
        WriteMesh("Meshes/old/unused.nif", {"unused/t0.dds"});
    }

    TempDir scratch{false};
    // Preloaded into the program; the sanitizers' runtime need not come first then.
    EnvScope preload{"LD_PRELOAD", ZV_KILL_POINTS_PATH};
    EnvScope asan{"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"};
};

TEST_F(RenameKillTest, UndoRestoresTheModAfterAKillAtAnyPoint) {
    WriteGeneratedMod(*this);
    const auto before = ModTree(dir);
    const long calls = CountCalls();
    const auto finished = ModTree(dir);
    ASSERT_NE(finished, before);
    ASSERT_GT(calls, 10);
    const long step = std::max(1L, calls / MAX_KILL_POINTS);

    int interrupted = 0;
    for (long point = 1; point <= calls + 1; point += step) {
        SCOPED_TRACE("killed before call " + std::to_string(point) + " of " + std::to_string(calls));
        Reset();
        const CliRun killed = Run("rename mod.cfg", point);
        const CliRun status = Run("status");
        if (killed.exitCode == 0) {
            EXPECT_EQ(ModTree(dir), finished);
            EXPECT_EQ(status.exitCode, 0);
        } else {
            ++interrupted;
            // Killed before the journal existed, nothing has changed yet; killed after its last
            // record, the rename is complete.
            if (status.exitCode == 0) {
                const auto tree = ModTree(dir);
                EXPECT_TRUE(tree == before || tree == finished);
            } else {
                EXPECT_EQ(status.err, "zorvalith-cli: An interrupted rename was found. Run undo to take it back first.\n");
            }
        }
        const CliRun undo = Run("undo");
        if (undo.exitCode != 0) {
            // (After the lines on leftover temporary files, which every command removes first.)
            EXPECT_TRUE(undo.out.ends_with("There is no rename to undo.\n")) << undo.out << undo.err;
        }
        ASSERT_EQ(ModTree(dir), before);
        EXPECT_EQ(Run("status").exitCode, 0);
    }
    EXPECT_GT(interrupted, 0);
}

// A delete killed at any point: it has moved into its trash none, some or all of the files that
// its journal names, and undo brings every one of them back.
TEST_F(RenameKillTest, UndoRestoresTheModAfterADeleteKilledAtAnyPoint) {
    Reset(true);
    const auto before = ModTree(dir);
    const long calls = CountCalls("delete --yes");
    ASSERT_NE(ModTree(dir), before);
    ASSERT_GT(calls, 10);
    const long step = std::max(1L, calls / MAX_KILL_POINTS);

    int interrupted = 0;
    for (long point = 1; point <= calls + 1; point += step) {
        SCOPED_TRACE("killed before call " + std::to_string(point) + " of " + std::to_string(calls));
        Reset(true);
        const CliRun killed = Run("delete --yes", point);
        if (killed.exitCode != 0) {
            ++interrupted;
            const CliRun status = Run("status");
            if (status.exitCode != 0) {
                EXPECT_EQ(status.err, "zorvalith-cli: An interrupted delete was found. Run undo to take it back first.\n");
            }
        }
        const CliRun undo = Run("undo");
        if (undo.exitCode != 0) {
            EXPECT_TRUE(undo.out.ends_with("There is no rename to undo.\n")) << undo.out << undo.err;
        }
        ASSERT_EQ(ModTree(dir), before);
        EXPECT_EQ(Run("status").exitCode, 0);
        // Nothing stays in the trash of a delete taken back.
        const fs::path trash = dir.path() / ".zorvalith" / "trash";
        EXPECT_TRUE(!fs::exists(trash) || fs::recursive_directory_iterator(trash) == fs::recursive_directory_iterator());
    }
    EXPECT_GT(interrupted, 0);
}

}  // namespace
}  // namespace zv::test
