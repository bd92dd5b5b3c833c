/*
 * Runs the dialog logic's question over choices backed by settings and chooser.
 */
#include "gui/game_data.h"

namespace zv::gui {

CommandOptions AskCheckOptions(QSettings& settings, const FolderAsker& askFolder) {
    QtFolderChoices choices(settings, askFolder);
    return zv::AskCheckOptions(choices);
}

}  // namespace zv::gui
