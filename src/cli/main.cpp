// zorvalith-cli: the five commands and the start-up lines, for a terminal.
//
//   zorvalith-cli [-C DIR] COMMAND [ARG]

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "app/commands.h"
#include "app/main_dialog.h"
#include "log/message_log.h"
#include "cli/terminal_ui.h"
#include "platform/fs.h"
#include "tables/tables.h"

namespace {

constexpr int EXIT_REFUSED = 2;

int ExitCodeOf(zv::WorkerResult result) {
    return result == zv::WorkerResult::Completed ? 0 : EXIT_REFUSED;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Zorvalith: rename, report, clean up and pack the resources of a mod folder"};
    app.require_subcommand(1, 1);
    std::string directory;
    app.add_option("-C", directory, "change to DIR first; DIR is then the working directory");

    app.add_subcommand("status", "print the start-up lines: the working directory and the file counts");
    std::string file;
    bool assumeYes = false;
    for (const zv::Command& command : zv::Commands()) {
        CLI::App* sub = app.add_subcommand(command.cliName, command.help);
        if (command.ask == zv::CommandAsk::Confirm)
            sub->add_flag("--yes", assumeYes, "delete without asking");
        else
            sub->add_option("FILE", file, "the file (\\ or / separators)")->required();
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return EXIT_REFUSED;
    }

    if (!directory.empty() && !zv::platform::ChangeDirectory(zv::platform::NativePath(directory))) {
        std::fprintf(stderr, "Cannot change to directory %s\n", directory.c_str());
        return EXIT_REFUSED;
    }

    zv::TablesLifetime tables;
    const std::string name = app.get_subcommands().front()->get_name();
    const zv::Command* command = zv::FindCommand(name);
    zv::cli::TerminalUi ui(command != nullptr && command->ask != zv::CommandAsk::Confirm
                               ? std::optional<std::string>(file)
                               : std::nullopt,
                           assumeYes);
    if (command == nullptr) {  // status
        zv::InitDialog(ui);
        return 0;
    }
    zv::SetUi(&ui);
    const zv::WorkerResult result = zv::RunWorkerSteps(command->id);
    std::fflush(stdout);
    return ExitCodeOf(result);
}
