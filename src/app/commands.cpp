#include "app/commands.h"

namespace zv {
namespace {

OperationStatus RunDelete(const std::string&) { return DeleteUnusedFiles(); }

constexpr unsigned OPEN_FLAGS = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;

const std::array<Command, 5> COMMANDS = {{
    {IDC_TEMPLATE, "template", "Generate configuration template",
     "write a rename configuration that maps every resource to itself", CommandAsk::SaveFile,
     "Configuration Files (*.cfg)", "*.cfg", OFN_OVERWRITEPROMPT, GenerateConfigTemplate},
    {IDC_RENAME, "rename", "Rename/move files",
     "rename and move files by a configuration, rewriting meshes and plugins", CommandAsk::OpenFile,
     "Configuration Files (*.cfg)", "*.cfg", OPEN_FLAGS, RenameFiles},
    {IDC_REPORT, "report", "Create resource usage report",
     "write the resource usage report", CommandAsk::SaveFile, "Text Files (*.txt)", "*.txt",
     OFN_OVERWRITEPROMPT, CreateUsageReport},
    {IDC_DELETE, "delete", "Delete unused files", "delete the resource files that nothing uses",
     CommandAsk::Confirm, nullptr, nullptr, 0, RunDelete},
    {IDC_BSA, "bsa", "Create BSA archive", "pack Icons, Textures and Meshes into a BSA archive",
     CommandAsk::SaveFile, "BSA Files (*.bsa)", "*.bsa", OFN_OVERWRITEPROMPT, CreateBsaArchive},
}};

}  // namespace

const std::array<Command, 5>& Commands() { return COMMANDS; }

const Command* FindCommand(std::uint16_t id) {
    for (const Command& c : COMMANDS)
        if (c.id == id) return &c;
    return nullptr;
}

const Command* FindCommand(const std::string& cliName) {
    for (const Command& c : COMMANDS)
        if (cliName == c.cliName) return &c;
    return nullptr;
}

FileDialogRequest DialogRequest(const Command& command) {
    FileDialogRequest request;
    request.save = command.ask == CommandAsk::SaveFile;
    request.flags = command.dialogFlags;
    if (command.filterDescription != nullptr)
        request.filters.push_back({command.filterDescription, command.filterPattern});
    request.filters.push_back({"All Files (*.*)", "*.*"});
    return request;
}

}  // namespace zv
