/*
 * Decides from the arguments alone whether the dialog's program answers with a text or goes on to
 * open its window. Just the first argument counts.
 */
#include "app/command_line.h"

namespace zv {
namespace {

constexpr const char* HELP =
    "Usage: zorvalith [DIR]\n"
    "\n"
    "Opens the Zorvalith dialog in the mod folder DIR (default: the current folder), which holds\n"
    "the subfolders Textures, Icons, Meshes and Plugins. Where none of them is found, the dialog\n"
    "first asks for the mod folder, offering the one chosen last time.\n"
    "\n"
    "Options:\n"
    "  -h, --help     print this help and exit\n"
    "  -V, --version  print the program's name and version and exit\n"
    "\n"
    "The five commands are the dialog's buttons; the menu bar holds the others (preview, undo,\n"
    "check, the archive tools) and Help > User guide. For a terminal: zorvalith-cli --help.\n"
    "\n"
    "Exit codes: 0 the dialog was closed (or stopped while idle); 1 fatal error (the details are\n"
    "in zorvalith.log).\n";

}  // namespace

std::optional<std::string> CommandLineReply(const std::vector<std::string>& arguments) {
    // Must come before front(), which is undefined on an empty vector.
    if (arguments.empty()) return std::nullopt;
    const std::string& first = arguments.front();
    if (first == "--help" || first == "-h") return std::string(HELP);
    // The literals are joined at compile time, so ZV_VERSION has to be a string literal itself.
    if (first == "--version" || first == "-V") return std::string("zorvalith " ZV_VERSION "\n");
    // A folder and an unknown option both end here: "mods --help" gives nothing, since its first
    // argument is "mods".
    return std::nullopt;
}

}  // namespace zv
