/*
 * Describes the commands of the dialog and the command line in one constant table and adapts each
 * row to the operation behind it. A caller finds a row by id or by command-line name, can build a
 * file dialog request from it, and calls its run function with a CommandInput, from which that
 * function takes the path and the options. The lookups hand out pointers and a span into the table
 * itself, which lives as long as the program, so callers neither copy nor free rows.
 */
#include "app/commands.h"

#include "app/menu_bar.h"
#include "log/message_log.h"
#include "operations/delete_unused.h"
#include "operations/undo_rename.h"

namespace zv {
namespace {

// The run functions share one signature so that any row can hold any of them; each takes from the
// input just what its operation needs.
OperationStatus RunTemplate(const CommandInput& input) { return GenerateConfigTemplate(input.path); }
// One row serves both the rename and its preview on the command line. RunPreviewRename reaches the
// same preview without an option, for the row that has no command-line name.
OperationStatus RunRename(const CommandInput& input) {
    return input.options.Has("--dry-run") ? PreviewRename(input.path) : RenameFiles(input.path);
}
OperationStatus RunPreviewRename(const CommandInput& input) { return PreviewRename(input.path); }
OperationStatus RunUndo(const CommandInput& input) {
    return input.options.Has("--dry-run") ? PreviewUndo() : UndoLastRename();
}
OperationStatus RunDelete(const CommandInput& input) {
    // Tested first, so that --dry-run wins when --permanently is given as well and nothing is
    // deleted.
    if (input.options.Has("--dry-run")) return DeleteUnusedFiles(DeleteMode::DryRun, input.reading.get());
    return DeleteUnusedFiles(input.options.Has("--permanently") ? DeleteMode::Permanently : DeleteMode::Trash,
                             input.reading.get());
}
// Takes the input by mutable reference because DeleteQuestion gets the address of its reading
// member. RunDelete later passes on the pointer held there, so the same CommandInput has to go to
// the question and then to the run, and it must outlive the run.
std::optional<std::string> AskDelete(CommandInput& input) { return DeleteQuestion(&input.reading); }
// Needs nothing from the input; the unused parameter is there to match the signature of AskDelete,
// so that both fit a row's question member.
std::optional<std::string> AskUndo(CommandInput&) { return UndoQuestion(); }
OperationStatus RunBsa(const CommandInput& input) { return CreateBsaArchive(input.path); }
OperationStatus RunList(const CommandInput& input) { return ListBsaArchive(input.path); }

OperationStatus RunVerify(const CommandInput& input) {
    // Without --against an empty optional is passed on, which stays distinct from an option given
    // with an empty value.
    return VerifyBsaArchive(input.path, input.options.Value("--against"));
}

OperationStatus RunExtract(const CommandInput& input) {
    // Value returns the last one given, so "--to a --to b" extracts into b; without the option the
    // current folder is used.
    return ExtractBsaArchive(input.path, input.options.Value("--to").value_or("."), input.options.Has("--overwrite"));
}

// The game's data folders and archives given with --data and --archive.
GameData GameDataOf(const CommandOptions& options) {
    // Both options are repeatable, hence Values and not Value: "--data a --data b" passes on a and
    // b in that order, and an absent option gives an empty list.
    return GameData{options.Values("--data"), options.Values("--archive")};
}

// The usage report as text, or with --json as one JSON document that also holds the missing
// references; the game's data counts only there.
OperationStatus RunReport(const CommandInput& input) {
    const GameData game = GameDataOf(input.options);
    if (input.options.Has("--json")) return CreateUsageReportJson(input.path, game);
    // CreateUsageReport takes no game data, so the options would be dropped without a word. The
    // command is refused instead, before any report is written.
    if (!game.folders.empty() || !game.archives.empty()) {
        ShowMessage(MB_OK | MB_ICONERROR, "--data and --archive need --json");
        return OperationStatus::Refused;
    }
    return CreateUsageReport(input.path);
}

OperationStatus RunCheck(const CommandInput& input) {
    // Unlike the report, the check passes the game's data on in both output forms, so --data and
    // --archive work here without --json.
    return CheckMissingReferences(GameDataOf(input.options), input.options.Has("--json"));
}

// For the rows that read an existing file: the dialog accepts only a path and a file that exist,
// and hides its read-only box. Rows that write a file use OFN_OVERWRITEPROMPT instead.
constexpr unsigned OPEN_FLAGS = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;

// Options are tied to the run functions by spelling alone. If "--dry-run" were changed here but
// not in RunRename, Has would not find it and the rename would really be carried out. A null
// second member marks a switch; a text such as DIR names the value that the option takes.
constexpr CommandOption RENAME_OPTIONS[] = {
    {"--dry-run", nullptr, "list what the rename would do, changing nothing"},
};

constexpr CommandOption UNDO_OPTIONS[] = {
    {"--dry-run", nullptr, "list what the undo would do, changing nothing"},
};

constexpr CommandOption DELETE_OPTIONS[] = {
    {"--dry-run", nullptr, "list what the deletion would delete, changing nothing"},
    {"--permanently", nullptr, "remove the files for good instead of moving them into the trash"},
};

constexpr CommandOption VERIFY_OPTIONS[] = {
    {"--against", "DIR", "also compare every file with the file of that name under DIR"},
};

// --data and --archive say where the game's own resources lie, for the names that the mod uses
// and does not hold.
constexpr CommandOption REPORT_OPTIONS[] = {
    {"--json", nullptr, "write the report as one JSON document, with the missing references"},
    {"--data", "DIR", "with --json: a data folder of the game (Icons, Textures, Meshes); repeatable", true},
    {"--archive", "FILE.bsa", "with --json: a BSA archive of the game; repeatable", true},
};

constexpr CommandOption CHECK_OPTIONS[] = {
    {"--data", "DIR", "a data folder of the game (its Icons, Textures, Meshes in any case); repeatable", true},
    {"--archive", "FILE.bsa", "a BSA archive of the game; repeatable", true},
    {"--json", nullptr, "print the missing references as one JSON document"},
};

// Neither option is marked repeatable, unlike --data and --archive, whose last member is true.
constexpr CommandOption EXTRACT_OPTIONS[] = {
    {"--to", "DIR", "the folder to extract into (default: the current folder)"},
    {"--overwrite", nullptr, "replace files that exist already"},
};

// Designated initializers have to follow the order in which Command declares its members, and a
// member left out takes its default. Ids and command-line names must be unique, because the
// lookups return the first match. A null cliName keeps a row out of the lookup by name, and a null
// filterDescription means that the row has no file filter of its own.
const Command COMMANDS[] = {
    {.id = IDC_TEMPLATE, .cliName = "template", .buttonText = "Generate configuration template",
     .help = "write a rename configuration that maps every resource to itself", .ask = CommandAsk::SaveFile,
     .filterDescription = "Configuration Files (*.cfg)", .filterPattern = "*.cfg", .dialogFlags = OFN_OVERWRITEPROMPT,
     .run = RunTemplate, .fileHelp = "the configuration to write (replaced when it exists)",
     .example = "zorvalith-cli -C ~/mods/stone-keep template rename.cfg"},
    {.id = IDC_RENAME, .cliName = "rename", .buttonText = "Rename/move files",
     .help = "rename and move files by a configuration, rewriting meshes and plugins", .ask = CommandAsk::OpenFile,
     .filterDescription = "Configuration Files (*.cfg)", .filterPattern = "*.cfg", .dialogFlags = OPEN_FLAGS,
     .run = RunRename, .options = RENAME_OPTIONS, .fileHelp = "the edited configuration to read",
     .example = "zorvalith-cli rename --dry-run rename.cfg"},
    {.id = IDC_REPORT, .cliName = "report", .buttonText = "Create resource usage report",
     .help = "write the resource usage report", .ask = CommandAsk::SaveFile, .filterDescription = "Text Files (*.txt)",
     .filterPattern = "*.txt", .dialogFlags = OFN_OVERWRITEPROMPT, .run = RunReport, .options = REPORT_OPTIONS,
     .fileHelp = "the report to write (replaced when it exists)", .example = "zorvalith-cli report --json report.json"},
    {.id = IDC_DELETE, .cliName = "delete", .buttonText = "Delete unused files",
     .help = "move the resource files that nothing uses into the trash (undo brings them back)",
     .ask = CommandAsk::Confirm, .filterDescription = nullptr, .filterPattern = nullptr, .dialogFlags = 0,
     .run = RunDelete, .options = DELETE_OPTIONS, .question = AskDelete, .questionOnlyToAsk = true,
     .example = "zorvalith-cli delete --dry-run"},
    {.id = IDC_BSA, .cliName = "bsa", .buttonText = "Create BSA archive",
     .help = "pack Icons, Textures and Meshes into a BSA archive", .ask = CommandAsk::SaveFile,
     .filterDescription = "BSA Files (*.bsa)", .filterPattern = "*.bsa", .dialogFlags = OFN_OVERWRITEPROMPT,
     .run = RunBsa, .fileHelp = "the archive to write (replaced when it exists)",
     .example = "zorvalith-cli bsa stone-keep.bsa"},
    // The archive commands work on any archive, in a mod folder or not.
    {.id = IDC_LIST, .cliName = "list", .buttonText = nullptr, .help = "list the content of a BSA archive",
     .ask = CommandAsk::OpenFile, .filterDescription = "BSA Archives (*.bsa)", .filterPattern = "*.bsa",
     .dialogFlags = OPEN_FLAGS, .run = RunList, .needsModFolder = false, .fileName = "ARCHIVE",
     .menuText = "List BSA archive...", .fileHelp = "the archive to read",
     .example = "zorvalith-cli list stone-keep.bsa"},
    {.id = IDC_VERIFY, .cliName = "verify", .buttonText = nullptr,
     .help = "check a BSA archive: its directory, its hashes and where every file's data lies",
     .ask = CommandAsk::OpenFile, .filterDescription = "BSA Archives (*.bsa)", .filterPattern = "*.bsa",
     .dialogFlags = OPEN_FLAGS, .run = RunVerify, .needsModFolder = false, .fileName = "ARCHIVE",
     .options = VERIFY_OPTIONS, .menuText = "Verify BSA archive...", .fileHelp = "the archive to read",
     .example = "zorvalith-cli verify stone-keep.bsa --against ~/mods/stone-keep"},
    {.id = IDC_EXTRACT, .cliName = "extract", .buttonText = nullptr,
     .help = "write every file of a BSA archive under its Icons, Textures or Meshes folder",
     .ask = CommandAsk::OpenFile, .filterDescription = "BSA Archives (*.bsa)", .filterPattern = "*.bsa",
     .dialogFlags = OPEN_FLAGS, .run = RunExtract, .needsModFolder = false, .fileName = "ARCHIVE",
     .options = EXTRACT_OPTIONS, .menuText = "Extract BSA archive...", .fileHelp = "the archive to read",
     .example = "zorvalith-cli extract stone-keep.bsa --to unpacked"},
    // The rename's preview and undo: the Tools menu, and the command line through the
    // rename's --dry-run and the undo command.
    {.id = IDC_PREVIEW_RENAME, .cliName = nullptr, .buttonText = nullptr,
     .help = "list what the rename would do, changing nothing", .ask = CommandAsk::OpenFile,
     .filterDescription = "Configuration Files (*.cfg)", .filterPattern = "*.cfg", .dialogFlags = OPEN_FLAGS,
     .run = RunPreviewRename, .menuText = "Preview rename...", .changesNothing = true},
    {.id = IDC_UNDO, .cliName = "undo", .buttonText = nullptr,
     .help = "take the last change back (a rename or a delete), finished or interrupted", .ask = CommandAsk::Confirm,
     .filterDescription = nullptr, .filterPattern = nullptr, .dialogFlags = 0, .run = RunUndo,
     .options = UNDO_OPTIONS, .menuText = "Undo last change", .question = AskUndo, .cliAsks = false,
     .runsAfterInterruption = true, .example = "zorvalith-cli undo --dry-run"},
    {.id = IDC_CHECK, .cliName = "check", .buttonText = nullptr,
     .help = "list the names that meshes and plugins use and no file holds (exit code 3 when any)",
     .ask = CommandAsk::Nothing, .filterDescription = nullptr, .filterPattern = nullptr, .dialogFlags = 0,
     .run = RunCheck, .options = CHECK_OPTIONS, .menuText = "Check missing references...", .changesNothing = true,
     .example = "zorvalith-cli check --data ~/games/data --json"},
};

}  // namespace

// Compares whole names exactly, dashes included, and ignores the value, so it also answers for
// options that take one.
bool CommandOptions::Has(std::string_view name) const {
    for (const auto& [option, value] : given)
        if (option == name) return true;
    return false;
}

// Keeps the order of the command line and any duplicates; an option that was not given yields an
// empty vector.
std::vector<std::string> CommandOptions::Values(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& [option, value] : given)
        if (option == name) values.push_back(value);
    return values;
}

// Runs through all options without stopping at a match, so a later value replaces an earlier one.
// Nothing is returned only when the option is absent.
std::optional<std::string> CommandOptions::Value(std::string_view name) const {
    std::optional<std::string> last;
    for (const auto& [option, value] : given)
        if (option == name) last = value;
    return last;
}

std::span<const Command> Commands() { return COMMANDS; }

// Returns null for an id without a row, so a caller with an id from elsewhere has to check the
// result.
const Command* FindCommand(std::uint16_t id) {
    for (const Command& c : COMMANDS)
        if (c.id == id) return &c;
    return nullptr;
}

// The null test has to come before the comparison, since comparing a std::string with a null
// pointer is undefined. The match is exact and case-sensitive: "bsa" finds the archive row, "BSA"
// gives null.
const Command* FindCommand(const std::string& cliName) {
    for (const Command& c : COMMANDS)
        if (c.cliName != nullptr && cliName == c.cliName) return &c;
    return nullptr;
}

// Follows the order of the menu bar, not that of the table, and leaves out items that
// IsCommandItem turns down. Every item it accepts needs a row in COMMANDS with the same id,
// because a failed lookup would put a null pointer into the list.
std::vector<const Command*> LogMenuCommands() {
    std::vector<const Command*> items;
    for (const Menu& menu : MenuBar())
        for (const MenuItem& item : menu.items)
            if (IsCommandItem(item)) items.push_back(FindCommand(item.id));
    return items;
}

FileDialogRequest DialogRequest(const Command& command) {
    FileDialogRequest request;
    // False for Confirm and Nothing too, so the request makes sense only for a command that asks
    // for a file.
    request.save = command.ask == CommandAsk::SaveFile;
    request.flags = command.dialogFlags;
    // The description decides for both members, so a row has to set the pattern along with it. The
    // command's own filter goes in first: the rename gets "*.cfg" and then "*.*", while a row
    // without a filter gets just "*.*".
    if (command.filterDescription != nullptr)
        request.filters.push_back({command.filterDescription, command.filterPattern});
    request.filters.push_back({"All Files (*.*)", "*.*"});
    return request;
}

}  // namespace zv
