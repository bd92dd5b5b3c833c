#include "support/cli_runner.h"

#include <sys/wait.h>

#include <cstdlib>

#include "support/temp_dir.h"

namespace zv::test {

CliRun RunCli(const std::string& arguments, const std::filesystem::path& scratch) {
    const std::string in = (scratch / "cli-in.txt").string();
    const std::string out = (scratch / "cli-out.txt").string();
    const std::string err = (scratch / "cli-err.txt").string();
    std::FILE* empty = std::fopen(in.c_str(), "wb");
    if (empty != nullptr) std::fclose(empty);
    const std::string command = std::string("\"") + ZV_CLI_PATH + "\" " + arguments + " <\"" + in + "\" >\"" +
                                out + "\" 2>\"" + err + "\"";
    const int status = std::system(command.c_str());
    CliRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(out), ReadBytes(err)};
    for (const std::string& file : {in, out, err}) std::filesystem::remove(file);
    return run;
}

}  // namespace zv::test
