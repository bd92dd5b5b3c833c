// A termination request while the command line program saves plugins: the run ends with exit
// code 1 and "Interrupted" in the log's abort block, no temporary file is left, and every plugin
// is whole, either as it was or completely rewritten.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mod_fixture.h"
#include "support/cli_runner.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;

constexpr int PLUGIN_COUNT = 48;

// A plugin large enough that its save takes a while: the record that names the mesh, and a
// megabyte of data carried through.
std::vector<TestRecord> BigPluginRecords() {
    TestRecord record = NamedRecord("STAT", "chair", "MODL", "chair.nif");
    record.subs.push_back({"DATA", std::string(1 << 20, 'd')});
    return {record};
}

// Starts zorvalith-cli with the arguments, its output into files of scratch; the child's id.
pid_t StartCli(const std::vector<std::string>& arguments, const fs::path& scratch) {
    std::vector<std::string> words{ZV_CLI_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (scratch / "out.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (scratch / "err.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// Waits until a temporary file appears in the folder; false when the child ends first.
bool WaitForTemporary(int watch, pid_t child) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 100) > 0) {
            const ssize_t got = read(watch, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && std::string(event->name).find(".zvtmp") != std::string::npos) return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) return false;
    }
}

using InterruptTest = ModFixture;

TEST_F(InterruptTest, TerminationDuringAPluginSaveLeavesEveryFileWhole) {
    WriteMesh("Meshes\\chair.nif", {});
    dir.WriteFile("r.cfg", "[Meshes]\nchair.nif new\\chair.nif\n");
    const std::vector<std::uint8_t> original = BuildPlugin(BigPluginRecords());
    for (int i = 0; i < PLUGIN_COUNT; ++i) dir.WriteFile("Plugins\\p" + std::to_string(i) + ".esp", original);

    // The rewritten plugin, from an uninterrupted run on a copy of the mod with one plugin.
    TempDir copy(false);
    copy.MakeModFolders();
    fs::copy_file(dir.path() / "Meshes/chair.nif", copy.path() / "Meshes/chair.nif");
    fs::copy_file(dir.path() / "Plugins/p0.esp", copy.path() / "Plugins/p0.esp");
    fs::copy_file(dir.path() / "r.cfg", copy.path() / "r.cfg");
    TempDir scratch(false);
    ASSERT_EQ(RunCli("-C \"" + copy.path().string() + "\" rename r.cfg", scratch.path()).exitCode, 0);
    const std::string rewritten = copy.ReadFile("Plugins/p0.esp");
    ASSERT_NE(rewritten, std::string(original.begin(), original.end()));

    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, (dir.path() / "Plugins").c_str(), IN_CREATE), 0);
    const pid_t child = StartCli({"-C", dir.path().string(), "rename", "r.cfg"}, scratch.path());
    ASSERT_GT(child, 0);
    const bool saving = WaitForTemporary(watch, child);
    close(watch);
    ASSERT_TRUE(saving) << "the run ended before it saved a plugin";
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadBytes(scratch.path() / "err.txt"), "zorvalith-cli: Interrupted\n\nDo not forget to check log file zorvalith.log\n");
    EXPECT_NE(Log().find(Crlf("\nERROR: Interrupted\n\nOperation has been aborted.\n")), std::string::npos);
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".zvtmp"), std::string::npos) << entry.path();
    int unchanged = 0;
    for (int i = 0; i < PLUGIN_COUNT; ++i) {
        const std::string bytes = dir.ReadFile("Plugins/p" + std::to_string(i) + ".esp");
        const bool whole = bytes == std::string(original.begin(), original.end()) || bytes == rewritten;
        EXPECT_TRUE(whole) << "p" << i << ".esp";
        unchanged += bytes == rewritten ? 0 : 1;
    }
    EXPECT_GT(unchanged, 0);  // the run stopped before its last save
}

}  // namespace
}  // namespace zv::test
