#pragma once
// The format codecs' one door to the run's log: the lines a reader or writer has for it, in the
// log's own form (a first "!" sends the rest to the Execution log, any other line goes to the log
// file), and the progress of a long write. The codecs include this, never the log, so that what
// they know of the run stays this narrow.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/printf_format.h"

namespace zv {

class ProgressScope;

// Formats one line as printf does and hands it to the run's log.
void FormatNotice(const char* format, ...) ZV_PRINTF(1, 2);

// Puts one line into the Execution log as it is: not cleaned, so that a ";" and what follows it
// stay.
void FormatListLine(std::string_view text);

// The progress of a long step of a codec ("Adding files"): shown through the run's front end.
class FormatProgress {
public:
    FormatProgress(std::string step, std::uint32_t total);
    ~FormatProgress();
    FormatProgress(const FormatProgress&) = delete;
    FormatProgress& operator=(const FormatProgress&) = delete;

    // One more file done.
    void Advance();

private:
    std::unique_ptr<ProgressScope> scope_;
};

}  // namespace zv
