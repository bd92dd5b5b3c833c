// The command line's progress line: written over by each update, blanked out at the end and
// before every list line or message, so that only finished lines stay on the terminal.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "cli/terminal_ui.h"

namespace zv {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string ContentOf(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text.push_back(static_cast<char>(c));
    return text;
}

TEST(TerminalProgress, UpdatesOverwriteOneLineAndTheEndBlanksIt) {
    const std::unique_ptr<std::FILE, FileCloser> stream(std::tmpfile());
    ASSERT_NE(stream, nullptr);
    cli::TerminalUi ui(std::nullopt, false, stream.get());
    ui.ShowProgress("Updating meshes 9/10");
    ui.ShowProgress("Updating meshes 10/10");
    ui.ShowProgress("Updating plugins 1/2");  // shorter: blanks over the rest, then the text again
    ui.EndProgress();
    ui.EndProgress();  // nothing shown: nothing to erase
    EXPECT_EQ(ContentOf(stream.get()),
              "\rUpdating meshes 9/10"
              "\rUpdating meshes 10/10"
              "\rUpdating plugins 1/2 \rUpdating plugins 1/2"
              "\r                    \r");
}

TEST(TerminalProgress, AListLineTakesThePlaceOfTheProgressLine) {
    const std::unique_ptr<std::FILE, FileCloser> stream(std::tmpfile());
    ASSERT_NE(stream, nullptr);
    cli::TerminalUi ui(std::nullopt, false, stream.get());
    ui.ShowProgress("Adding files 3/4");
    ui.AddListLine("Validating BSA archive...");
    EXPECT_EQ(ContentOf(stream.get()), "\rAdding files 3/4\r                \r");
    EXPECT_EQ(ui.ListLineCount(), 1);
}

}  // namespace
}  // namespace zv
