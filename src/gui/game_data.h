#pragma once
// The game's data folder for the check of missing references: asked with the folder chooser
// each time the check starts, the folder chosen last offered first; Cancel checks the mod alone.

#include <QString>

#include "app/commands.h"
#include "gui/mod_folder.h"

class QSettings;

namespace zv::gui {

// The folder chooser's title.
inline constexpr const char* CHOOSE_GAME_DATA_TITLE = "Choose the game's data folder (Cancel: the mod alone)";
// The setting that keeps the game's data folder.
inline constexpr const char* GAME_DATA_KEY = "gameDataFolder";

// The check's options: --data with the folder chosen (and remembered in settings), or none
// when the chooser is cancelled.
CommandOptions AskCheckOptions(QSettings& settings, const FolderAsker& askFolder);

}  // namespace zv::gui
