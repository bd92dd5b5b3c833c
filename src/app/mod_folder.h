#pragma once
// The folders that the dialog asks for, chosen alike in every front end: the mod folder it works
// in (the folder named on the command line, else the current folder; where none of the four
// subfolders is, the folder the user chooses, with the one chosen last time offered first), and
// the game's data folder that the check of missing references asks for each time it starts.

#include <optional>
#include <string>
#include <vector>

#include "app/commands.h"

namespace zv {

// The folder choosers' titles.
inline constexpr const char* CHOOSE_FOLDER_TITLE = "Choose the mod folder";
inline constexpr const char* CHOOSE_GAME_DATA_TITLE = "Choose the game's data folder (Cancel: the mod alone)";
// The settings that keep the last mod folder and the game's data folder.
inline constexpr const char* LAST_FOLDER_KEY = "lastModFolder";
inline constexpr const char* GAME_DATA_KEY = "gameDataFolder";

// What choosing a folder takes from a front end: the settings it keeps, its folder chooser and
// its error box. Folders are native paths.
class FolderChoices {
public:
    virtual ~FolderChoices() = default;
    // The folder kept under a key, or nothing.
    virtual std::optional<std::string> Remembered(const char* key) = 0;
    // Keeps a folder under a key.
    virtual void Remember(const char* key, const std::string& folder) = 0;
    // Asks for a folder with a title, offering a folder first: the chosen one, or nothing.
    virtual std::optional<std::string> AskFolder(const std::string& title, const std::string& offered) = 0;
    // Shows an error box with a text.
    virtual void ShowError(const std::string& text) = 0;
};

// The folder to offer first for a key: the one kept when it still is a folder, else the current one.
std::string OfferedFolder(FolderChoices& choices, const char* key);

// Makes the mod folder the current directory. arguments: the program's arguments after its name;
// the first names the folder. A named folder that cannot be entered is shown as an error and the
// folder is chosen as without one. A folder named or chosen is remembered. When the chooser is
// cancelled the current directory stays as it is.
void EnterModFolder(const std::vector<std::string>& arguments, FolderChoices& choices);

// File > Open mod folder: asks for a folder (the current one offered) and, unless an operation
// runs, switches the dialog to it (the start-up lines again, SwitchModFolder) and remembers it.
// False when cancelled or when nothing changed.
bool OpenModFolder(FolderChoices& choices);

// The check's options: --data with the game's data folder chosen (and remembered), or none when
// the chooser is cancelled.
CommandOptions AskCheckOptions(FolderChoices& choices);

}  // namespace zv
