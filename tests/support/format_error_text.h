#pragma once
// The text of the format error that a call throws, for tests of damaged or unreadable files.

#include <string>

#include "formats/format_error.h"

namespace zv::test {

// What the FormatError thrown by call says, or "(no format error)" when it threw none.
template <typename Call>
std::string FormatErrorText(Call&& call) {
    try {
        call();
    } catch (const FormatError& error) {
        return error.what();
    }
    return "(no format error)";
}

// The file that the FormatError thrown by call names, or "(no format error)".
template <typename Call>
std::string FormatErrorFile(Call&& call) {
    try {
        call();
    } catch (const FormatError& error) {
        return error.file();
    }
    return "(no format error)";
}

}  // namespace zv::test
