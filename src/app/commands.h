#pragma once
// The commands as one table, shared by the dialog logic, the GUI and the command line: the five
// buttons, and the commands that the command line and the Tools menu offer beyond them.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "log/ui.h"
#include "operations/operations.h"

namespace zv {

// The commands without a button; the id is the command id.
inline constexpr std::uint16_t IDC_PREVIEW_RENAME = 1101;
inline constexpr std::uint16_t IDC_UNDO = 1102;

// What the worker asks for before a command's operation.
enum class CommandAsk { SaveFile, OpenFile, Confirm, Nothing };

// One option of a command on the command line, beyond its file: a flag or an option with a value.
struct CommandOption {
    const char* name;       // "--to"
    const char* valueName;  // "DIR"; nullptr for a flag
    const char* help;
    bool repeatable = false;  // may be given more than once, each value counting
};

// The options that the command line gave one command, in the order given; the dialog gives none.
struct CommandOptions {
    std::vector<std::pair<std::string, std::string>> given;  // name, value ("" for a flag)

    // Whether the option was given.
    bool Has(std::string_view name) const;
    // The value last given to the option, or nothing.
    std::optional<std::string> Value(std::string_view name) const;
    // Every value given to the option, in the order given.
    std::vector<std::string> Values(std::string_view name) const;
};

// What a command's operation is run with: the chosen file and the options.
class ScanCache;

struct CommandInput {
    std::string path;
    CommandOptions options;
    // What the command's question read of the mod folder, for its run to take instead of reading
    // it again (the folder lock is held from the question to the end of the run); or none.
    std::shared_ptr<ScanCache> reading;
};

struct Command {
    std::uint16_t id;          // the button or menu item id
    const char* cliName;       // the command line's name; nullptr for a command of the dialog only
    const char* buttonText;    // the button's text; nullptr for a command without a button
    const char* help;          // one line for the command line's help
    CommandAsk ask;
    const char* filterDescription;  // first entry of the file type list
    const char* filterPattern;
    unsigned dialogFlags;
    OperationStatus (*run)(const CommandInput& input);  // the operation, with the chosen path
    bool needsModFolder = true;  // the four mandatory subfolders are checked first
    const char* fileName = "FILE";  // the command line's name of the file argument
    std::span<const CommandOption> options = {};  // the command line's options beyond the file
    const char* menuText = nullptr;  // the item of the Tools menu and the Execution log's menu, or none
    // The confirmation's question, with what the command will do; nothing cancels the command
    // (after saying why). None: the deletion question.
    // It may leave what it read in the input, for the run.
    std::optional<std::string> (*question)(CommandInput& input) = nullptr;
    // Whether the question is worked out only when someone will read it (it costs a scan), not
    // when the answer is given already (--yes).
    bool questionOnlyToAsk = false;
    bool cliAsks = true;                 // whether the command line asks the confirmation too
    bool runsAfterInterruption = false;  // runs while an interrupted rename is found
    bool changesNothing = false;         // a preview or check: writes nothing in the mod folder
    const char* fileHelp = nullptr;  // the command line's help on the file: what it is, read or written
    const char* example = nullptr;   // one command line that runs it, for its help
};

// The question that the deletion asks first.
inline constexpr const char* DELETE_QUESTION = "Are you sure you want to delete all unused resource files?";

std::span<const Command> Commands();

// The items of the Execution log's context menu: the commands of the menu bar's Tools menu, in
// its order.
std::vector<const Command*> LogMenuCommands();

// The command of a button id or command line name, or none.
const Command* FindCommand(std::uint16_t id);
const Command* FindCommand(const std::string& cliName);

// The file dialog a command shows: its type list (its own entry, then "All Files (*.*)").
FileDialogRequest DialogRequest(const Command& command);

}  // namespace zv
