/*
 * Settles which folder the program works in and which game data folder the check gets, with all
 * settings and dialogs reached through FolderChoices. The working directory is the shared state:
 * the mod folder is remembered by reading that directory back after a successful change, so a
 * failed change leaves the kept folder alone.
 */
#include "app/mod_folder.h"

#include "app/main_dialog.h"
#include "platform/fs.h"

namespace zv {
namespace {

// Enters a folder and remembers it as the current directory then reads; false when it cannot be
// entered.
bool Enter(const std::string& folder, FolderChoices& choices) {
    if (!platform::ChangeDirectory(folder)) return false;
    choices.Remember(LAST_FOLDER_KEY, platform::CurrentDirectory());
    return true;
}

}  // namespace

std::string OfferedFolder(FolderChoices& choices, const char* key) {
    const std::optional<std::string> kept = choices.Remembered(key);
    // A kept folder may have been deleted or renamed since, so it is tested before it is offered.
    if (kept && !kept->empty() && platform::IsDirectory(*kept)) return *kept;
    return platform::CurrentDirectory();
}

void EnterModFolder(const std::vector<std::string>& arguments, FolderChoices& choices) {
    if (!arguments.empty()) {
        if (Enter(arguments.front(), choices)) return;
        choices.ShowError("Cannot change to directory " + arguments.front());
    }
    // One subfolder is enough to stay here without asking, even after a named folder failed.
    if (PresentSubfolders() > 0) return;
    const std::optional<std::string> chosen =
        choices.AskFolder(CHOOSE_FOLDER_TITLE, OfferedFolder(choices, LAST_FOLDER_KEY));
    if (chosen && !Enter(*chosen, choices)) choices.ShowError("Cannot change to directory " + *chosen);
}

bool OpenModFolder(FolderChoices& choices) {
    const std::optional<std::string> chosen = choices.AskFolder(CHOOSE_FOLDER_TITLE, platform::CurrentDirectory());
    // Cancelling returns before the switch is tried.
    if (!chosen || !SwitchModFolder(*chosen)) return false;
    choices.Remember(LAST_FOLDER_KEY, platform::CurrentDirectory());
    return true;
}

CommandOptions AskCheckOptions(FolderChoices& choices) {
    CommandOptions options;
    const std::optional<std::string> chosen =
        choices.AskFolder(CHOOSE_GAME_DATA_TITLE, OfferedFolder(choices, GAME_DATA_KEY));
    if (!chosen) return options;
    choices.Remember(GAME_DATA_KEY, *chosen);
    options.given.emplace_back("--data", *chosen);
    return options;
}

}  // namespace zv
