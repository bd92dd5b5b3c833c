// zorvalith-cli: the commands of the command table and the start-up lines, for a terminal.
//
//   zorvalith-cli [-C DIR] COMMAND [ARG]

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands.h"
#include "app/main_dialog.h"
#include "log/message_log.h"
#include "operations/rename_journal.h"
#include "operations/state_folder.h"
#include "cli/terminal_ui.h"
#include "platform/fs.h"
#include "tables/tables.h"

namespace {

constexpr int EXIT_REFUSED = 2;
constexpr int EXIT_PROBLEMS = 3;

constexpr const char* EXIT_CODES =
    "Exit codes:\n"
    "  0  the command ran to its end\n"
    "  1  fatal error (the details are in zorvalith.log; for list, verify and extract also an\n"
    "     archive that cannot be opened or read)\n"
    "  2  the command did not run or refused: a usage error or unknown command, a missing\n"
    "     subfolder (status too), a configuration with errors, nothing to pack, an archive\n"
    "     inside a packed folder, deletion not confirmed, an archive that list cannot read, an\n"
    "     extraction with problems, a --data folder or --archive that check cannot read, a\n"
    "     refusal of the rename's checks before any change, another command running in the\n"
    "     folder, an interrupted rename not yet undone\n"
    "  3  the command ran and found problems (verify: a damaged archive, or files that differ\n"
    "     from DIR; check: names that no file holds)";

// What each command's help ends with: the exit codes are the program's, listed once.
constexpr const char* EXIT_CODES_POINTER = "Exit codes: see zorvalith-cli --help";

// The status command's help, which has no row of the command table.
constexpr const char* STATUS_EXAMPLE = "zorvalith-cli -C ~/mods/stone-keep status";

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

// The number of single-character edits that turn a into b, ignoring case.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t change = diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1);
            row[j] = std::min({change, above + 1, row[j - 1] + 1});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The command whose name is closest to a word that is none, when it is close enough to be
// what was meant (at most two edits, fewer than the word has letters); else empty.
std::string ClosestCommand(const CLI::App& app, const std::string& word) {
    std::string closest;
    std::size_t best = 3;
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
        const std::size_t distance = EditDistance(word, sub->get_name());
        if (distance < best && distance < word.size()) {
            best = distance;
            closest = sub->get_name();
        }
    }
    return closest;
}

// The error for a word that names no command.
std::string UnknownCommandError(const CLI::App& app, const std::string& word) {
    const std::string closest = ClosestCommand(app, word);
    const std::string guess = closest.empty() ? std::string() : " (did you mean " + closest + "?)";
    return "Unknown command " + word + guess + "; run zorvalith-cli --help";
}

// A command's help footer: one example, and where the exit codes are.
std::string CommandFooter(const char* example) {
    std::string footer;
    if (example != nullptr) footer = std::string("Example:\n  ") + example + "\n\n";
    return footer + EXIT_CODES_POINTER;
}

// The error for a command that needs a mod folder where the working directory is none: the
// dialog's words, then the folder, what it lacks and how to name another.
std::string MissingSubfolderError(const std::vector<std::string>& missing) {
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    return std::string("Cannot find all mandatory subfolders in the working directory\n") +
           zv::cli::MESSAGE_PREFIX + zv::platform::CurrentDirectory() + " has no " + names +
           "; run it in a mod folder or name one with -C DIR";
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

    void Register(CLI::App& sub, const zv::Command& command) {
        for (const zv::CommandOption& option : command.options) {
            if (option.valueName == nullptr) {
                sub.add_flag(option.name, flags[Key(command, option)], option.help);
                continue;
            }
            CLI::Option* added = sub.add_option(option.name, values[Key(command, option)], option.help);
            added->type_name(option.valueName);
            // One value, the last given, unless the option is repeatable (shown with "...").
            if (!option.repeatable) added->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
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
    app.require_subcommand(1, 1);
    app.set_version_flag("-V,--version", "zorvalith-cli " ZV_VERSION, "print the program's name and version");
    app.footer(EXIT_CODES);
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return std::string(zv::cli::MESSAGE_PREFIX) + e.what() + "\nRun with --help for more information.\n";
    });
    std::string directory;
    app.add_option("-C", directory, "change to DIR first; DIR is then the working directory")
        ->type_name("DIR");

    app.add_subcommand("status", "print the start-up lines: the working directory and the file counts")
        ->footer(CommandFooter(STATUS_EXAMPLE));
    std::string file;
    bool assumeYes = false;
    OptionStore options;
    for (const zv::Command& command : zv::Commands()) {
        if (command.cliName == nullptr) continue;  // the dialog's own
        CLI::App* sub = app.add_subcommand(command.cliName, command.help);
        sub->footer(CommandFooter(command.example));
        if (command.ask == zv::CommandAsk::Confirm) {
            if (command.cliAsks) sub->add_flag("--yes", assumeYes, "delete without asking");
        } else if (command.ask != zv::CommandAsk::Nothing) {
            const std::string help = std::string(command.fileHelp) + " (\\ or / separators)";
            sub->add_option(command.fileName, file, help)->required()->type_name("");
        }
        options.Register(*sub, command);
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        const std::string word = CommandWord(std::vector<std::string>(argv + 1, argv + argc));
        if (!word.empty() && !IsCommand(app, word)) {
            zv::cli::PrintError(UnknownCommandError(app, word));
            return EXIT_REFUSED;
        }
        app.exit(e);
        return EXIT_REFUSED;
    }

    if (!directory.empty() && !zv::platform::ChangeDirectory(zv::platform::NativePath(directory))) {
        zv::cli::PrintError("Cannot change to directory " + directory);
        return EXIT_REFUSED;
    }

    zv::TablesLifetime tables;
    const std::string name = app.get_subcommands().front()->get_name();
    const zv::Command* command = zv::FindCommand(name);
    const bool asksFile = command != nullptr && command->ask != zv::CommandAsk::Confirm &&
                          command->ask != zv::CommandAsk::Nothing;
    zv::cli::TerminalUi ui(asksFile ? std::optional<std::string>(file) : std::nullopt,
                           assumeYes || (command != nullptr && !command->cliAsks),
                           zv::platform::StderrIsTerminal() ? stderr : nullptr);
    if (command == nullptr) {  // status
        if (const auto problem = zv::StateFolderProblem()) {
            zv::cli::PrintError(*problem);
            return EXIT_REFUSED;
        }
        if (const auto change = zv::FindInterruptedChange()) {
            zv::cli::PrintError(zv::InterruptedMessage(*change));
            return EXIT_REFUSED;
        }
        zv::InitDialog(ui);
        std::fflush(stdout);
        return zv::PresentSubfolders() == zv::MANDATORY_SUBFOLDERS.size() ? 0 : EXIT_REFUSED;
    }
    if (command->needsModFolder) {
        // Checked here first, so that the error can say more than the dialog's box does.
        if (const std::vector<std::string> missing = zv::MissingSubfolders(); !missing.empty()) {
            zv::cli::PrintError(MissingSubfolderError(missing));
            return EXIT_REFUSED;
        }
    }
    zv::SetUi(&ui);
    const zv::WorkerResult result = zv::RunWorkerSteps(command->id, options.Given(*command));
    zv::ExitProcess(ExitCodeOf(result));
}
