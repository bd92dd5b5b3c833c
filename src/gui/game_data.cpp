/*
 * Turns the answer to a folder question into the check's options, and keeps that answer for the
 * next time.
 */
#include "gui/game_data.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace zv::gui {

CommandOptions AskCheckOptions(QSettings& settings, const FolderAsker& askFolder) {
    const QString key = QString::fromLatin1(GAME_DATA_KEY);
    QString offered = settings.value(key).toString();
    if (offered.isEmpty() || !QDir(offered).exists()) offered = QDir::currentPath();
    CommandOptions options;
    const std::optional<QString> chosen = askFolder(QString::fromLatin1(CHOOSE_GAME_DATA_TITLE), offered);
    // Cancel returns before the setting is written, so the folder remembered earlier stays.
    if (!chosen) return options;
    settings.setValue(key, *chosen);
    options.given.emplace_back("--data", QFile::encodeName(*chosen).toStdString());
    return options;
}

}  // namespace zv::gui
