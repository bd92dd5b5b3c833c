#include "gui/file_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QStringList>

#include "gui/file_filters.h"

namespace zv::gui {
namespace {

// "*.*" admits every file, also one without an extension; the toolkit's own matching would
// want a dot. Widens the listing whenever such an entry is chosen.
void AdmitEveryFileFor(QFileDialog& dialog, const FileDialogRequest& request) {
    QStringList everyFileTexts;
    for (const FileFilter& filter : request.filters)
        if (MatchesEveryFile(filter.pattern)) everyFileTexts << QString::fromLocal8Bit(FilterText(filter));
    if (everyFileTexts.isEmpty()) return;
    auto widen = [&dialog, everyFileTexts](const QString& chosen) {
        if (!everyFileTexts.contains(chosen)) return;
        if (auto* model = dialog.findChild<QFileSystemModel*>()) model->setNameFilters({QStringLiteral("*")});
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, widen);
    widen(dialog.selectedNameFilter());
}

}  // namespace

void ConfigureFileDialog(QFileDialog& dialog, const FileDialogRequest& request) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.flags & OFN_FILEMUSTEXIST ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, (request.flags & OFN_OVERWRITEPROMPT) == 0);
    dialog.setDefaultSuffix(QString());
    dialog.setDirectory(QDir::currentPath());  // the mod folder
    QStringList texts;
    for (const std::string& text : FilterTexts(request.filters)) texts << QString::fromLocal8Bit(text);
    dialog.setNameFilters(texts);
    if (!texts.isEmpty()) dialog.selectNameFilter(texts.front());
    AdmitEveryFileFor(dialog, request);
}

std::optional<std::string> AskFileWithDialog(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog dialog(parent);
    ConfigureFileDialog(dialog, request);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return QFile::encodeName(chosen.front()).toStdString();
}

}  // namespace zv::gui
