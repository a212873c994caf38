// The kit's save-file dialog control: its properties are kept between uses, and a seam lets tests
// give the next file name (or a cancel) without showing it.
#pragma once

#include <QObject>
#include <QStringList>

#include <optional>
#include <string>

class QWidget;

namespace kit {

class SaveFileDialog : public QObject {
    Q_OBJECT
public:
    explicit SaveFileDialog(QObject *parent = nullptr);

    // Code page 936 texts; the file name and the folder are file names as the program carries
    // them (platform/file_name.h). Filter: "description|pattern" pairs, all separated by "|".
    std::string dialogFileName() const;
    void setDialogFileName(const std::string &path);
    std::string dialogFilter() const;
    void setDialogFilter(const std::string &filter);
    std::string dialogInitialDirectory() const;
    void setDialogInitialDirectory(const std::string &folder);
    std::string dialogDefaultExtension() const;
    void setDialogDefaultExtension(const std::string &extension);

    // Modal save dialog: proposes dialogFileName, asks before replacing a file, accepts only an
    // existing folder, adds the default extension to a name without one. True when confirmed;
    // dialogFileName then holds the full path. A cancel leaves dialogFileName as it was; the
    // dialog's window destroyed by another program counts as a cancel, a question's as its no.
    bool showFileDialog(QWidget *owner);

private:
    std::string fileName_;
    std::string filter_;
    std::string initialDirectory_;
    std::string defaultExtension_;
};

// "desc|pattern|desc|pattern" as Qt name filters "desc (pattern)"; ";" between patterns becomes a
// blank. A description without a pattern is dropped.
QStringList toQtNameFilters(const std::string &filter);

namespace saveDialogSeam {
// While names are queued, showFileDialog shows nothing: a name confirms it, nullopt cancels.
void pushFileName(std::optional<std::string> path);
void clear();
int pendingFileNames();
} // namespace saveDialogSeam

} // namespace kit
