#pragma once
// The folder the dialog works in, entered before the start-up lines: the folder named on the
// command line, else the current folder; where none of the four subfolders is, the folder the
// user chooses, with the one chosen last time offered first.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "app/mod_folder.h"

class QSettings;

namespace zv::gui {

using zv::CHOOSE_FOLDER_TITLE;
using zv::LAST_FOLDER_KEY;

// Asks for a folder with a title, offering a folder first: the chosen one, or nothing.
using FolderAsker = std::function<std::optional<QString>(const QString& title, const QString& offered)>;
// Shows an error message box with a text.
using ErrorShower = std::function<void(const QString& text)>;

// The folder choices over the program's settings, a folder chooser and an error box.
class QtFolderChoices final : public FolderChoices {
public:
    QtFolderChoices(QSettings& settings, FolderAsker askFolder, ErrorShower showError = {});

    std::optional<std::string> Remembered(const char* key) override;
    void Remember(const char* key, const std::string& folder) override;
    std::optional<std::string> AskFolder(const std::string& title, const std::string& offered) override;
    void ShowError(const std::string& text) override;

private:
    QSettings& settings_;
    FolderAsker askFolder_;
    ErrorShower showError_;
};

// The toolkit's folder chooser, modal, folders only.
std::optional<QString> AskFolderWithDialog(const QString& title, const QString& offered);

// Makes the mod folder the current directory as the dialog logic chooses it (app/mod_folder.h),
// with the program's arguments after its name, its settings, a folder chooser and an error box.
void EnterModFolder(const QStringList& arguments, QSettings& settings, const FolderAsker& askFolder,
                    const ErrorShower& showError);

}  // namespace zv::gui
