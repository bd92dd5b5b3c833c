#include "gui/file_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QStringList>

#include <memory>
#include <utility>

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

// The name as the toolkit rewrites it when another type is chosen: its extension replaced by
// the first pattern's ("a.cfg" becomes "a.*" for "*.*").
QString RewrittenForFilter(const QString& name, const QString& filterText) {
    const qsizetype open = filterText.lastIndexOf(u'(');
    const qsizetype close = filterText.lastIndexOf(u')');
    if (open < 0 || close <= open) return name;
    const QString first = filterText.mid(open + 1, close - open - 1).split(u' ', Qt::SkipEmptyParts).value(0);
    const QString newSuffix = QFileInfo(first).suffix();
    const QString oldSuffix = QFileInfo(name).suffix();
    if (newSuffix.isEmpty() || oldSuffix.isEmpty()) return name;
    return name.left(name.size() - oldSuffix.size()) + newSuffix;
}

// A Save dialog keeps the name as typed when the user chooses another type: the toolkit would
// put the type's extension in place of the typed one; the command takes the name as it stands.
void KeepTypedNameFor(QFileDialog& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>();
    if (edit == nullptr || dialog.acceptMode() != QFileDialog::AcceptSave) return;
    auto names = std::make_shared<std::pair<QString, QString>>();  // the name before and now
    QObject::connect(edit, &QLineEdit::textChanged, &dialog, [names](const QString& text) {
        names->first = names->second;
        names->second = text;
    });
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [edit, names](const QString& chosen) {
        const QString before = names->first;
        if (edit->text() != before && edit->text() == RewrittenForFilter(before, chosen)) edit->setText(before);
    });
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
    KeepTypedNameFor(dialog);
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
