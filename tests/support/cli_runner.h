#pragma once
// Runs the real zorvalith-cli as a user does and collects what it printed and its exit code.

#include <filesystem>
#include <string>

namespace zv::test {

// What one run of the command line program gave.
struct CliRun {
    int exitCode;  // -1 when the program did not end normally (it was killed)
    std::string out;
    std::string err;
};

// Runs zorvalith-cli in the current directory with arguments written as for a POSIX shell
// (blanks between words, '...' and "..." quote), with an empty standard input (no terminal);
// its streams go through files in scratch. No shell runs: the same words reach the program on
// every platform.
CliRun RunCli(const std::string& arguments, const std::filesystem::path& scratch);

}  // namespace zv::test
