/*
 * Implements a save-file control whose four properties are plain strings kept between calls, plus
 * a QFileDialog subclass that refuses a name in a missing folder. showFileDialog first takes any
 * answer queued through saveDialogSeam and returns without showing a dialog. Otherwise it builds
 * the dialog from the properties, runs it modally, and writes the chosen path back into the file
 * name only when the user confirms. toQtNameFilters turns the pipe-separated filter property into
 * Qt name filter strings.
 */
#include "kit/save_dialog.h"

#include "kit/destroyed_window_watch.h"
#include "kit/text.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

#include <deque>

namespace kit {

namespace {

std::deque<std::optional<std::string>> &queuedFileNames()
{
    static std::deque<std::optional<std::string>> names;
    return names;
}

// Qt's own save dialog takes a name in a folder that does not exist; this one refuses it.
class SaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            QFileInfo chosen(files.first());
            // A chosen folder goes on to QFileDialog's own accept; a file whose parent folder is
            // missing keeps the dialog open after the warning.
            if (!chosen.isDir() && !chosen.absoluteDir().exists()) {
                QMessageBox::warning(this, windowTitle(),
                    QDir::toNativeSeparators(chosen.absoluteFilePath())
                        + QStringLiteral("\n路径不存在。\n请检查路径是否正确。"));
                return;
            }
        }
        QFileDialog::accept();
    }
};

} // namespace

QStringList toQtNameFilters(const std::string &filter)
{
    QStringList filters;
    const QStringList parts = toQString(filter).split(QLatin1Char('|'));
    // Parts are taken two at a time, and a trailing odd part has no pattern and is skipped.
    // Example: "Text|*.txt;*.log|All" gives "Text (*.txt *.log)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

SaveFileDialog::SaveFileDialog(QObject *parent)
    : QObject(parent)
{
}

std::string SaveFileDialog::dialogFileName() const
{
    return fileName_;
}

void SaveFileDialog::setDialogFileName(const std::string &path)
{
    fileName_ = path;
}

std::string SaveFileDialog::dialogFilter() const
{
    return filter_;
}

void SaveFileDialog::setDialogFilter(const std::string &filter)
{
    filter_ = filter;
}

std::string SaveFileDialog::dialogInitialDirectory() const
{
    return initialDirectory_;
}

void SaveFileDialog::setDialogInitialDirectory(const std::string &folder)
{
    initialDirectory_ = folder;
}

std::string SaveFileDialog::dialogDefaultExtension() const
{
    return defaultExtension_;
}

void SaveFileDialog::setDialogDefaultExtension(const std::string &extension)
{
    defaultExtension_ = extension;
}

bool SaveFileDialog::showFileDialog(QWidget *owner)
{
    auto &names = queuedFileNames();
    if (!names.empty()) {
        std::optional<std::string> next = std::move(names.front());
        names.pop_front();
        // A queued nullopt counts as a cancel and leaves fileName_ as it was.
        if (!next)
            return false;
        fileName_ = *next;
        return true;
    }

    QPointer<SaveDialog> dialog = new SaveDialog(owner);
    // Qt's widget dialog is used, so accepting goes through SaveDialog::accept.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const QStringList filters = toQtNameFilters(filter_);
    if (!filters.isEmpty()) {
        dialog->setNameFilters(filters);
        dialog->selectNameFilter(filters.first());
    }
    dialog->setDefaultSuffix(toQString(defaultExtension_));

    // An earlier name with a folder that still exists opens in that folder; otherwise the
    // initial folder. The name box shows the file name alone.
    QFileInfo proposed(fileNameToQString(fileName_));
    QString folder = fileNameToQString(initialDirectory_);
    // A file name that differs from the full string means fileName_ carries a folder. Only then,
    // and only if that folder exists, does it replace the initial folder; "report.txt" alone keeps
    // the initial folder.
    if (!fileName_.empty() && proposed.fileName() != fileNameToQString(fileName_)
        && proposed.absoluteDir().exists())
        folder = proposed.absolutePath();
    if (!folder.isEmpty())
        dialog->setDirectory(folder);
    if (!fileName_.empty())
        dialog->selectFile(proposed.fileName());

    // Another program may destroy the dialog's window, or that of a box it opened: each then
    // counts as closed.
    DestroyedWindowWatch watch(dialog);
    // dialog is checked again after exec, because the QPointer is null when the dialog was deleted
    // while it ran.
    bool confirmed
        = dialog->exec() == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty();
    if (confirmed)
        fileName_ = fileNameFromQString(QDir::toNativeSeparators(dialog->selectedFiles().first()));
    // Deleting a null pointer does nothing, so a dialog already deleted is not deleted twice.
    delete dialog.data();
    return confirmed;
}

namespace saveDialogSeam {

void pushFileName(std::optional<std::string> path)
{
    queuedFileNames().push_back(std::move(path));
}

void clear()
{
    queuedFileNames().clear();
}

int pendingFileNames()
{
    return static_cast<int>(queuedFileNames().size());
}

} // namespace saveDialogSeam

} // namespace kit
