/*
 * Formats the codecs' lines and hands them, with their progress, to the run's log.
 */
#include "formats/format_notices.h"

#include <cstdarg>
#include <vector>

#include "log/message_log.h"
#include "log/progress.h"

namespace zv {

void FormatNotice(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring the length uses up args, so the pass that writes the text needs a copy taken
    // beforehand.
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // An empty or failed result still leaves one null character, so text[0] can be read below.
    std::vector<char> text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    // The text's own first "!" chooses the Execution log, as it does in the log's own calls.
    if (text[0] == '!')
        PrintMessage("!%s", text.data() + 1);
    else
        PrintMessage("%s", text.data());
}

void FormatListLine(std::string_view text) { AddLogLine(text); }

FormatProgress::FormatProgress(std::string step, std::uint32_t total)
    : scope_(std::make_unique<ProgressScope>(std::move(step), total)) {}

// Defined here because destroying scope_ needs the complete ProgressScope, which the header only
// declares.
FormatProgress::~FormatProgress() = default;

void FormatProgress::Advance() { scope_->Advance(); }

}  // namespace zv
