// The README's walkthrough, from template to undo, run line by line as it is written there, on
// a fresh copy of the sample mod; the user guide gives the same lines.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

const fs::path SOURCE(ZV_SOURCE_DIR);

// One line of the walkthrough: the command and the exit code its comment gives (0 when none).
struct Step {
    std::string command;
    int exitCode = 0;
};

// The indented lines that follow the walkthrough's heading in the README.
std::vector<Step> WalkthroughSteps() {
    std::istringstream readme(test::ReadBytes(SOURCE / "README.md"));
    std::string line;
    while (std::getline(readme, line) && !line.starts_with("## Walkthrough")) {
    }
    std::vector<Step> steps;
    while (std::getline(readme, line) && !line.starts_with("## ")) {
        if (!line.starts_with("    ")) {
            if (!steps.empty()) break;
            continue;
        }
        Step step;
        const std::size_t comment = line.find("   # ");
        step.command = line.substr(4, comment == std::string::npos ? std::string::npos : comment - 4);
        step.command.erase(step.command.find_last_not_of(' ') + 1);
        // "exit code N" in the comment: the step's expected exit code.
        const std::size_t code = comment == std::string::npos ? comment : line.find("exit code ", comment);
        if (code != std::string::npos && code + 10 < line.size() && line[code + 10] >= '0' && line[code + 10] <= '9')
            step.exitCode = line[code + 10] - '0';
        steps.push_back(step);
    }
    return steps;
}

// Sets an environment variable for a scope and puts the old value back.
class EnvironmentScope {
public:
    EnvironmentScope(const std::string& name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name.c_str())) old_ = old;
        test::SetEnvironment(name, value);
    }
    ~EnvironmentScope() { test::SetEnvironment(name_, old_); }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    std::string name_;
    std::string old_;
};

// The files of a folder below its four subfolders, with their bytes.
std::vector<std::pair<std::string, std::string>> ModFiles(const fs::path& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* sub : {"Icons", "Meshes", "Plugins", "Textures"})
        for (const auto& entry : fs::recursive_directory_iterator(folder / sub))
            files.emplace_back(fs::relative(entry.path(), folder).generic_string(),
                               entry.is_regular_file() ? test::ReadBytes(entry.path()) : "<dir>");
    std::sort(files.begin(), files.end());
    return files;
}

TEST(Walkthrough, TheGuideGivesTheReadmesLines) {
    const std::vector<Step> steps = WalkthroughSteps();
    ASSERT_EQ(steps.size(), 8u);
    const std::string guide = test::ReadBytes(SOURCE / "docs/zorvalith.txt");
    for (const Step& step : steps) EXPECT_NE(guide.find(step.command), std::string::npos) << step.command;
}

TEST(Walkthrough, RunsAsWrittenFromTemplateToUndo) {
    if (!fs::exists("/bin/bash") || !fs::exists("/bin/sed")) GTEST_SKIP() << "the walkthrough is written for a POSIX shell";
    const std::vector<Step> steps = WalkthroughSteps();
    ASSERT_FALSE(steps.empty());
    const test::TempDir scratch(false);
    const fs::path home = scratch.path() / "home";
    fs::create_directory(home);
    std::ofstream script(scratch.path() / "walkthrough.sh");
    script << "cd '" << SOURCE.string() << "'\n";
    for (const Step& step : steps) script << step.command << "\necho \"@@ $?\"\n";
    script.close();

    const EnvironmentScope homeScope("HOME", home.string());
    const EnvironmentScope pathScope("PATH", fs::path(ZV_CLI_PATH).parent_path().string() + ":" +
                                                 (std::getenv("PATH") ? std::getenv("PATH") : ""));
    const fs::path out = scratch.path() / "out.txt";
    const std::optional<int> code = test::RunProgram("/bin/bash", {(scratch.path() / "walkthrough.sh").string()},
                                                     "/dev/null", out.string(), (scratch.path() / "err.txt").string());
    ASSERT_EQ(code, 0) << test::ReadBytes(scratch.path() / "err.txt");

    // Each step's output ends with its exit code.
    std::istringstream lines(test::ReadBytes(out));
    std::vector<std::string> outputs(1);
    std::vector<int> codes;
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with("@@ ")) {
            codes.push_back(std::stoi(line.substr(3)));
            outputs.emplace_back();
        } else {
            outputs.back() += line + "\n";
        }
    }
    ASSERT_EQ(codes.size(), steps.size()) << test::ReadBytes(out);
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(codes[i], steps[i].exitCode) << steps[i].command << "\n" << outputs[i]
                                               << test::ReadBytes(scratch.path() / "err.txt");
    const auto output = [&](const std::string& prefix) {
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (steps[i].command.starts_with(prefix)) return outputs[i];
        return std::string();
    };
    EXPECT_NE(output("zorvalith-cli rename --dry-run").find("MOVE Textures\\wood.dds -> Textures\\furniture\\oak.dds\n"),
              std::string::npos);
    EXPECT_NE(output("zorvalith-cli rename rename.cfg").find("Renaming completed."), std::string::npos);
    EXPECT_NE(output("zorvalith-cli undo").find("Undo completed."), std::string::npos);
    // Every file of the mod is back as it was.
    EXPECT_EQ(ModFiles(home / "stone-keep"), ModFiles(SOURCE / "examples/sample-mod"));
}

}  // namespace
}  // namespace zv
