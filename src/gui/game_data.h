#pragma once
// The game's data folder for the check of missing references: asked with the folder chooser
// each time the check starts, the folder chosen last offered first; Cancel checks the mod alone.

#include "app/commands.h"
#include "app/mod_folder.h"
#include "gui/mod_folder.h"

class QSettings;

namespace zv::gui {

using zv::CHOOSE_GAME_DATA_TITLE;
using zv::GAME_DATA_KEY;

// The check's options as the dialog logic asks for them (app/mod_folder.h), over the program's
// settings and a folder chooser.
CommandOptions AskCheckOptions(QSettings& settings, const FolderAsker& askFolder);

}  // namespace zv::gui
