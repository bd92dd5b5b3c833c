#pragma once
// The command line's side of the Ui port: list lines on stdout, message boxes on stderr, the
// file from the arguments, the deletion question from --yes or the terminal.

#include <cstdio>
#include <optional>
#include <string>

#include "log/ui.h"

namespace zv::cli {

// What every error and message on stderr begins with, so that it is known for the program's.
inline constexpr const char* MESSAGE_PREFIX = "zorvalith-cli: ";

// Writes a message on stderr: the prefix, the text, a line feed.
void PrintError(const std::string& text);

class TerminalUi : public Ui {
public:
    // progress: where the progress line goes (a terminal), or none for no progress line.
    TerminalUi(std::optional<std::string> file, bool assumeYes, std::FILE* progress = nullptr)
        : file_(std::move(file)), assumeYes_(assumeYes), progress_(progress) {}

    void AddListLine(std::string_view text) override;
    int ListLineCount() override { return lines_; }
    void ClearList() override { lines_ = 0; }
    void SetListHorizontalExtent(int) override {}
    void SetListTopLine(int) override {}
    void EnableButton(std::uint16_t, bool) override {}
    int ShowMessageBox(unsigned type, const std::string& text, const std::string& title) override;
    std::optional<std::string> AskFile(const FileDialogRequest& request) override;
    // One line on the progress stream, written over by the next and erased at the end.
    void ShowProgress(const std::string& text) override;
    void EndProgress() override;
    // Without a terminal to ask on, the question is never shown either.
    bool AnswersYes() const override;

    // Whether the deletion question went unanswered for want of --yes and a terminal.
    bool NotConfirmed() const { return notConfirmed_; }

private:
    std::optional<std::string> file_;
    bool assumeYes_;
    bool notConfirmed_ = false;
    int lines_ = 0;
    std::FILE* progress_;
    std::size_t progressWidth_ = 0;  // characters of the progress line shown; 0: none shown
};

}  // namespace zv::cli
