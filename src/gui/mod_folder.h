#pragma once
// The folder the dialog works in, entered before the start-up lines: the folder named on the
// command line, else the current folder; where none of the four subfolders is, the folder the
// user chooses, with the one chosen last time offered first.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QSettings;

namespace zv::gui {

// The folder chooser's title.
inline constexpr const char* CHOOSE_FOLDER_TITLE = "Choose the mod folder";
// The setting that keeps the last mod folder.
inline constexpr const char* LAST_FOLDER_KEY = "lastModFolder";

// Asks for a folder with a title, offering a folder first: the chosen one, or nothing.
using FolderAsker = std::function<std::optional<QString>(const QString& title, const QString& offered)>;
// Shows an error message box with a text.
using ErrorShower = std::function<void(const QString& text)>;

// The toolkit's folder chooser, modal, folders only.
std::optional<QString> AskFolderWithDialog(const QString& title, const QString& offered);

// The folder to offer first: the last mod folder when it still exists, else the current one.
QString OfferedFolder(const QSettings& settings);

// Makes the mod folder the current directory. arguments: the program's arguments after its
// name; the first names the folder. A named folder that cannot be entered is shown as an error
// and the folder is chosen as without one. A folder named or chosen is remembered in settings.
// When the chooser is cancelled the current directory stays as it is.
void EnterModFolder(const QStringList& arguments, QSettings& settings, const FolderAsker& askFolder,
                    const ErrorShower& showError);

}  // namespace zv::gui
