// zorvalith-cli: the commands of the command table and the start-up lines, for a terminal.
//
//   zorvalith-cli [-C DIR] COMMAND [ARG]

#include <CLI/CLI.hpp>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands.h"
#include "app/main_dialog.h"
#include "log/message_log.h"
#include "operations/rename_journal.h"
#include "cli/terminal_ui.h"
#include "platform/fs.h"
#include "tables/tables.h"

namespace {

constexpr int EXIT_REFUSED = 2;
constexpr int EXIT_PROBLEMS = 3;

constexpr const char* EXIT_CODES =
    "Exit codes:\n"
    "  0  the command ran to its end\n"
    "  1  fatal error (the details are in zorvalith.log)\n"
    "  2  the command did not run or refused (usage error, missing subfolder, configuration\n"
    "     with errors, nothing to pack, deletion not confirmed, ...)\n"
    "  3  the command ran and found problems (verify: a damaged archive; check: names that no\n"
    "     file holds)";

// Never gives 1, which EXIT_CODES keeps for fatal errors; a result that is neither Completed nor
// ProblemsFound counts as refused.
int ExitCodeOf(zv::WorkerResult result) {
    if (result == zv::WorkerResult::Completed) return 0;
    return result == zv::WorkerResult::ProblemsFound ? EXIT_PROBLEMS : EXIT_REFUSED;
}

// The command word of the arguments: the first one that is neither an option nor the value of
// -C; empty when there is none.
std::string CommandWord(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // After -- the next argument is the command word even if it starts with a dash.
        if (arg == "--") return i + 1 < args.size() ? args[i + 1] : std::string();
        // Only a separate value needs skipping: in "-C mods pakc" the word is pakc, not mods. A
        // value attached to its option, as in -Cmods, is one argument and falls to the dash test
        // below.
        if (arg == "-C") {
            ++i;  // its value
            continue;
        }
        if (!arg.empty() && arg.front() == '-') continue;
        return args[i];
    }
    return {};
}

// Whether the program has a command of that name.
bool IsCommand(const CLI::App& app, const std::string& name) {
    // The filter that accepts everything is needed: without one, CLI11 returns just the
    // subcommands parsed on this command line, which would make a known command look unknown after
    // a failed parse.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
        if (sub->get_name() == name) return true;
    return false;
}

// Where the parser stores the options of each command's table row, by command and option name.
struct OptionStore {
    // The parser keeps references to these values until it has parsed. A std::map leaves its
    // elements in place when more are added, so options registered later do not break the earlier
    // references.
    std::map<std::string, std::vector<std::string>> values;
    std::map<std::string, bool> flags;

    static std::string Key(const zv::Command& command, const zv::CommandOption& option) {
        // The command name is part of the key so that two commands can have an option of the same
        // name without sharing its value.
        return std::string(command.cliName) + " " + option.name;
    }

    // The operator[] calls also create an entry for every option, given or not; Given relies on
    // that, since at() throws on a missing key. The store must outlive the parse.
    void Register(CLI::App& sub, const zv::Command& command) {
        for (const zv::CommandOption& option : command.options) {
            if (option.valueName == nullptr)
                sub.add_flag(option.name, flags[Key(command, option)], option.help);
            else
                sub.add_option(option.name, values[Key(command, option)], option.help)->type_name(option.valueName);
        }
    }

    // The options given to the command, in the table's order.
    zv::CommandOptions Given(const zv::Command& command) const {
        zv::CommandOptions given;
        for (const zv::CommandOption& option : command.options) {
            const std::string key = Key(command, option);
            if (option.valueName == nullptr) {
                // A flag is passed on with an empty value, while an option given several values
                // yields one pair for each of them.
                if (flags.at(key)) given.given.emplace_back(option.name, "");
            } else {
                for (const std::string& value : values.at(key)) given.given.emplace_back(option.name, value);
            }
        }
        return given;
    }
};

}  // namespace

int main(int argc, char** argv) {
    zv::InstallProcessHandlers();
    CLI::App app{"Zorvalith: rename, report, clean up and pack the resources of a mod folder"};
    // Exactly one command, so front() on the parsed subcommands below always has an element.
    app.require_subcommand(1, 1);
    app.set_version_flag("-V,--version", "zorvalith-cli " ZV_VERSION, "print the program's name and version");
    app.footer(EXIT_CODES);
    std::string directory;
    app.add_option("-C", directory, "change to DIR first; DIR is then the working directory")
        ->type_name("DIR");

    // Not a row of the command table, so FindCommand returns null for it; the code after the parse
    // recognises status by that.
    app.add_subcommand("status", "print the start-up lines: the working directory and the file counts");
    // One file and one assumeYes serve all the subcommands, which is enough because a single run
    // accepts one command.
    std::string file;
    bool assumeYes = false;
    OptionStore options;
    for (const zv::Command& command : zv::Commands()) {
        if (command.cliName == nullptr) continue;  // the dialog's own
        CLI::App* sub = app.add_subcommand(command.cliName, command.help);
        if (command.ask == zv::CommandAsk::Confirm) {
            // A Confirm command that does not ask on the command line gets no --yes; it is treated
            // as confirmed where the TerminalUi is built.
            if (command.cliAsks) sub->add_flag("--yes", assumeYes, "delete without asking");
        } else if (command.ask != zv::CommandAsk::Nothing) {
            sub->add_option(command.fileName, file, "the file (\\ or / separators)")->required();
        }
        options.Register(*sub, command);
    }

    try {
        // Success, thrown for --help and --version, derives from ParseError and so must be caught
        // first, or asking for help would end with EXIT_REFUSED.
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        const std::string word = CommandWord(std::vector<std::string>(argv + 1, argv + argc));
        // A mistyped command gets this one line in place of the parser's own message.
        if (!word.empty() && !IsCommand(app, word)) {
            std::fprintf(stderr, "Unknown command %s; run zorvalith-cli --help\n", word.c_str());
            return EXIT_REFUSED;
        }
        // Called for the message it prints; its return value is dropped because CLI11's own error
        // codes do not fit EXIT_CODES.
        app.exit(e);
        return EXIT_REFUSED;
    }

    // Comes before any work on files, so a relative file argument is looked up from DIR and not
    // from the folder the program was started in.
    if (!directory.empty() && !zv::platform::ChangeDirectory(zv::platform::NativePath(directory))) {
        std::fprintf(stderr, "Cannot change to directory %s\n", directory.c_str());
        return EXIT_REFUSED;
    }

    zv::TablesLifetime tables;
    const std::string name = app.get_subcommands().front()->get_name();
    const zv::Command* command = zv::FindCommand(name);
    const bool asksFile = command != nullptr && command->ask != zv::CommandAsk::Confirm &&
                          command->ask != zv::CommandAsk::Nothing;
    // The file is passed only if the command asks for one, otherwise AskFile answers with nothing.
    // Progress is shown only when stderr is a terminal, which keeps its carriage returns out of
    // redirected output.
    zv::cli::TerminalUi ui(asksFile ? std::optional<std::string>(file) : std::nullopt,
                           assumeYes || (command != nullptr && !command->cliAsks),
                           zv::platform::StderrIsTerminal() ? stderr : nullptr);
    if (command == nullptr) {  // status
        if (zv::HasInterruptedRename()) {
            std::fprintf(stderr, "%s\n", zv::INTERRUPTED_RENAME_MESSAGE);
            return EXIT_REFUSED;
        }
        zv::InitDialog(ui);
        std::fflush(stdout);
        // Scripts can use status as a test: it gives 0 only when the count of present subfolders
        // equals the number of mandatory ones.
        return zv::PresentSubfolders() == zv::MANDATORY_SUBFOLDERS.size() ? 0 : EXIT_REFUSED;
    }
    // Only the address is handed over, so ui has to stay alive while the worker steps run.
    zv::SetUi(&ui);
    const zv::WorkerResult result = zv::RunWorkerSteps(command->id, options.Given(*command));
    zv::ExitProcess(ExitCodeOf(result));
}
