#pragma once
// The Open and Save file dialogs that the commands ask with.

#include <QFileDialog>

#include <optional>
#include <string>

#include "log/ui.h"

namespace zv::gui {

// Sets a (not yet shown) file dialog up for a request: the toolkit's own dialog, the type list
// exactly as given with its first entry chosen, Save or Open, the overwrite question when the
// flags ask for it, only existing files when they ask for that, no default extension and the
// toolkit's default title.
void ConfigureFileDialog(QFileDialog& dialog, const FileDialogRequest& request);

// Shows the dialog for a request modally over parent; the chosen path, or nothing when cancelled.
std::optional<std::string> AskFileWithDialog(QWidget* parent, const FileDialogRequest& request);

}  // namespace zv::gui
