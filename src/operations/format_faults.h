#pragma once
// Where a command meets a format error: the one place that turns the error a reader or writer
// threw into the run's fatal report.

#include <utility>

#include "formats/format_error.h"

namespace zv {

// Reports a format error as the fatal exit does: the abort block in the current file, the box,
// the end of the run (or a refusal inside a RefusalScope, a fault held for its turn in the
// scheduler's work or in CaptureFault).
[[noreturn]] void ReportFormatError(const FormatError& error);

// Runs body and returns what it returns; a format error that comes out of it is reported here,
// before the scopes around the call (the log, a refusal, a held fault) end. A command wraps
// in it each stretch that reads or writes a format under such a scope.
template <typename Body>
decltype(auto) ReportingFormatErrors(Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (const FormatError& error) {
        ReportFormatError(error);
    }
}

}  // namespace zv
