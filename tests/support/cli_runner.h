#pragma once
// Runs the real zorvalith-cli as a user does and collects what it printed and its exit code.

#include <filesystem>
#include <string>

namespace zv::test {

// What one run of the command line program gave.
struct CliRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs zorvalith-cli with arguments (already quoted for the shell) in the current directory,
// with an empty standard input (no terminal); its streams go through files in scratch.
CliRun RunCli(const std::string& arguments, const std::filesystem::path& scratch);

}  // namespace zv::test
