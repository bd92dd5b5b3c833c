#pragma once
// What the dialog's program answers instead of opening, in every front end: its help and its
// version. Free of any toolkit, so that it runs before a toolkit looks for a display.

#include <optional>
#include <string>
#include <vector>

namespace zv {

// The text to print on stdout for the program's arguments after its name: the help for --help
// or -h, the name and version for --version or -V; nothing when the dialog is to open.
std::optional<std::string> CommandLineReply(const std::vector<std::string>& arguments);

}  // namespace zv
