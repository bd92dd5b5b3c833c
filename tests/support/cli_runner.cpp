/*
 * Splits a shell-like argument string into words, runs the program at ZV_CLI_PATH with its streams
 * going through three files in the scratch folder, and reads the two output files back into the
 * result. The file names are fixed, so runs that overlap in time need different scratch folders.
 */
#include "support/cli_runner.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace zv::test {
namespace {

// Splits arguments written as for a POSIX shell into words: blanks separate them, '...' keeps
// everything literally, "..." too except that a backslash escapes a following " or \, and a
// backslash outside quotes escapes the next character.
std::vector<std::string> ShellWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        // Set before quotes are looked at, so a pair of quotes with nothing inside still makes a
        // word: a '' b gives three, the middle one empty.
        inWord = true;
        if (c == '\'' || c == '"') {
            std::size_t end = i + 1;
            for (; end < text.size() && text[end] != c; ++end) {
                if (c == '"' && text[end] == '\\' && end + 1 < text.size() &&
                    (text[end + 1] == '"' || text[end + 1] == '\\'))
                    ++end;
                word += text[end];
            }
            if (end >= text.size())
                throw std::invalid_argument("unclosed quote in command line arguments: " + text);
            // Leaves i on the closing quote, which the loop then steps past. The word stays open,
            // so a"b c"d is the single word ab cd.
            i = end;
        } else if (c == '\\' && i + 1 < text.size()) {
            word += text[++i];
        } else {
            // Also takes a backslash that ends the text, as it has nothing to escape.
            word += c;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

}  // namespace

CliRun RunCli(const std::string& arguments, const std::filesystem::path& scratch) {
    const std::string in = (scratch / "cli-in.txt").string();
    const std::string out = (scratch / "cli-out.txt").string();
    const std::string err = (scratch / "cli-err.txt").string();
    std::FILE* empty = std::fopen(in.c_str(), "wb");
    if (empty != nullptr) std::fclose(empty);
    const std::optional<int> code = RunProgram(ZV_CLI_PATH, ShellWords(arguments), in, out, err);
    if (!code) throw std::runtime_error(std::string("cannot run ") + ZV_CLI_PATH + " " + arguments);
    // Both outputs must be read before the loop below removes the files.
    CliRun run{*code, WrittenText(ReadBytes(out)), WrittenText(ReadBytes(err))};
    for (const std::string& file : {in, out, err}) std::filesystem::remove(file);
    return run;
}

}  // namespace zv::test
