/*
 * Hands a format error's text, with its reason if any, to the fatal report.
 */
#include "operations/format_faults.h"

#include "log/message_log.h"

namespace zv {

void ReportFormatError(const FormatError& error) {
    if (error.reason().empty()) FatalError("%s", error.what());
    FatalErrorBecause(error.reason(), "%s", error.what());
}

}  // namespace zv
