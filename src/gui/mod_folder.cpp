/*
 * Carries the folder choice between the toolkit and the dialog logic. EnterModFolder encodes the
 * arguments, wraps the settings, chooser and error box in a QtFolderChoices that lives for that
 * one call, and leaves the decisions to zv::EnterModFolder. Folder names are QString on the
 * toolkit's side and file-name-encoded bytes on the other, so encodeName and decodeName must stay
 * paired.
 */
#include "gui/mod_folder.h"

#include <QFile>
#include <QFileDialog>
#include <QSettings>

#include <utility>
#include <vector>

namespace zv::gui {

QtFolderChoices::QtFolderChoices(QSettings& settings, FolderAsker askFolder, ErrorShower showError)
    : settings_(settings), askFolder_(std::move(askFolder)), showError_(std::move(showError)) {}

std::optional<std::string> QtFolderChoices::Remembered(const char* key) {
    const QString kept = settings_.value(QString::fromLatin1(key)).toString();
    // A key never set also reads as an empty string, so both cases mean no remembered folder.
    if (kept.isEmpty()) return std::nullopt;
    return QFile::encodeName(kept).toStdString();
}

void QtFolderChoices::Remember(const char* key, const std::string& folder) {
    settings_.setValue(QString::fromLatin1(key), QFile::decodeName(folder.c_str()));
}

std::optional<std::string> QtFolderChoices::AskFolder(const std::string& title, const std::string& offered) {
    const std::optional<QString> chosen = askFolder_(QString::fromStdString(title), QFile::decodeName(offered.c_str()));
    if (!chosen) return std::nullopt;
    return QFile::encodeName(*chosen).toStdString();
}

void QtFolderChoices::ShowError(const std::string& text) {
    // The shower may be left out, and calling an empty std::function would throw.
    if (showError_) showError_(QString::fromLocal8Bit(text));
}

std::optional<QString> AskFolderWithDialog(const QString& title, const QString& offered) {
    QFileDialog dialog(nullptr, title, offered);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);  // the same toolkit dialog as the file questions
    // An accepted dialog with no selection counts as cancelled, which keeps front() off an empty
    // list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front();
}

void EnterModFolder(const QStringList& arguments, QSettings& settings, const FolderAsker& askFolder,
                    const ErrorShower& showError) {
    std::vector<std::string> names;
    for (const QString& argument : arguments) names.push_back(QFile::encodeName(argument).toStdString());
    QtFolderChoices choices(settings, askFolder, showError);
    zv::EnterModFolder(names, choices);
}

}  // namespace zv::gui
