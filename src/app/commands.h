#pragma once
// The five commands as one table, shared by the dialog logic, the GUI and the command line.

#include <array>
#include <cstdint>
#include <string>

#include "log/ui.h"
#include "operations/operations.h"

namespace zv {

// What the worker asks for before a command's operation.
enum class CommandAsk { SaveFile, OpenFile, Confirm };

struct Command {
    std::uint16_t id;          // the button id
    const char* cliName;       // the command line's name
    const char* buttonText;    // the button's text
    const char* help;          // one line for the command line's help
    CommandAsk ask;
    const char* filterDescription;  // first entry of the file type list
    const char* filterPattern;
    unsigned dialogFlags;
    OperationStatus (*run)(const std::string& path);  // the operation, with the chosen path
};

// The question that the deletion asks first.
inline constexpr const char* DELETE_QUESTION = "Are you sure you want to delete all unused resource files?";

const std::array<Command, 5>& Commands();

// The command of a button id or command line name, or none.
const Command* FindCommand(std::uint16_t id);
const Command* FindCommand(const std::string& cliName);

// The file dialog a command shows: its type list (its own entry, then "All Files (*.*)").
FileDialogRequest DialogRequest(const Command& command);

}  // namespace zv
