/*
 * Keeps list lines, messages and a progress line from running into each other on one terminal.
 * ShowProgress leaves its line open and records the width in progressWidth_; AddListLine and
 * ShowMessageBox call EndProgress first, which blanks that many characters and sets the width back
 * to 0.
 */
#include "cli/terminal_ui.h"

#include <cstdio>
#include <iostream>

#include "platform/fs.h"
#include "platform/names.h"

namespace zv::cli {

void PrintError(const std::string& text) {
    // stdout has its own buffer, so flushing it first keeps earlier list lines ahead of the
    // message when both streams go to the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "%s%s\n", MESSAGE_PREFIX, text.c_str());
    std::fflush(stderr);
}

void TerminalUi::AddListLine(std::string_view text) {
    EndProgress();  // the line takes the terminal's line; the next update shows the progress again
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    ++lines_;
}

int TerminalUi::ShowMessageBox(unsigned type, const std::string& text, const std::string&) {
    EndProgress();
    if ((type & MB_BUTTONS_MASK) != MB_YESNO) {
        PrintError(text);
        return IDOK;
    }
    if (assumeYes_) return IDYES;
    if (!platform::StdinIsTerminal()) {
        PrintError("Not deleting without confirmation: pass --yes");
        notConfirmed_ = true;
        return IDNO;
    }
    std::fprintf(stderr, "%s [y/N] ", text.c_str());
    std::fflush(stderr);
    std::string answer;
    // End of input is a no, and so is an empty line: only "y" or "yes" lets the deletion go on.
    if (!std::getline(std::cin, answer)) return IDNO;
    return EqualNoCase(answer, "y") || EqualNoCase(answer, "yes") ? IDYES : IDNO;
}

bool TerminalUi::AnswersYes() const { return assumeYes_ || !platform::StdinIsTerminal(); }

std::optional<std::string> TerminalUi::AskFile(const FileDialogRequest& request) {
    if (!file_) return std::nullopt;
    if ((request.flags & OFN_FILEMUSTEXIST) != 0 && !platform::Exists(*file_)) {
        PrintError("Cannot find file " + *file_);
        return std::nullopt;
    }
    return file_;
}

void TerminalUi::ShowProgress(const std::string& text) {
    if (progress_ == nullptr) return;
    // Blanks over what is left of a longer line before: no terminal control sequences needed.
    const std::size_t blanks = progressWidth_ > text.size() ? progressWidth_ - text.size() : 0;
    // The empty string padded to a width of blanks prints that many spaces: a 9-character text
    // after a 12-character one gets 3. The second print then puts the cursor back at the text's
    // end.
    std::fprintf(progress_, "\r%s%*s", text.c_str(), static_cast<int>(blanks), "");
    if (blanks > 0) std::fprintf(progress_, "\r%s", text.c_str());
    std::fflush(progress_);
    progressWidth_ = text.size();
}

void TerminalUi::EndProgress() {
    if (progress_ == nullptr || progressWidth_ == 0) return;
    std::fprintf(progress_, "\r%*s\r", static_cast<int>(progressWidth_), "");
    std::fflush(progress_);
    progressWidth_ = 0;
}

}  // namespace zv::cli
