/*
 * Chooses the working folder at start-up and makes it the process's current directory.
 * EnterModFolder tries the command line first, then the current folder, then the chooser. Both
 * named and chosen folders pass through Enter, so only a folder that was really entered is
 * remembered.
 */
#include "gui/mod_folder.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>

#include "app/main_dialog.h"
#include "platform/fs.h"

namespace zv::gui {
namespace {

// Enters a folder and remembers it; false when it cannot be entered.
bool Enter(const QString& folder, QSettings& settings) {
    if (!platform::ChangeDirectory(QFile::encodeName(folder).toStdString())) return false;
    // Read back after the change, so a relative argument is stored as an absolute path and still
    // resolves when the program starts elsewhere.
    settings.setValue(QString::fromLatin1(LAST_FOLDER_KEY), QDir::currentPath());
    return true;
}

}  // namespace

std::optional<QString> AskFolderWithDialog(const QString& title, const QString& offered) {
    QFileDialog dialog(nullptr, title, offered);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);  // the same toolkit dialog as the file questions
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front();
}

QString OfferedFolder(const QSettings& settings) {
    const QString last = settings.value(QString::fromLatin1(LAST_FOLDER_KEY)).toString();
    if (!last.isEmpty() && QDir(last).exists()) return last;
    return QDir::currentPath();
}

void EnterModFolder(const QStringList& arguments, QSettings& settings, const FolderAsker& askFolder,
                    const ErrorShower& showError) {
    if (!arguments.isEmpty()) {
        // A named folder is taken even when it holds none of the subfolders.
        if (Enter(arguments.front(), settings)) return;
        showError(QStringLiteral("Cannot change to directory %1").arg(arguments.front()));
    }
    // Also reached after a failed argument, and then judges the unchanged current folder, which is
    // not stored.
    if (PresentSubfolders() > 0) return;
    const std::optional<QString> chosen = askFolder(QString::fromLatin1(CHOOSE_FOLDER_TITLE), OfferedFolder(settings));
    // A chosen folder that fails is reported once and not asked for again.
    if (chosen && !Enter(*chosen, settings))
        showError(QStringLiteral("Cannot change to directory %1").arg(*chosen));
}

}  // namespace zv::gui
