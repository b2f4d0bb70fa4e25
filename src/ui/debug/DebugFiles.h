#pragma once
// Where the debug viewers' texts go: a file in the data folder (export and share, as the
// desktop has no share sheet), a copy under a name the user picks in the save-as dialog, and
// the system clipboard. Failures are logged and told in an error toast. The data folder's file
// is removed once the dialog is done with it; leftovers go at the next start after a day.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>

namespace vitrel::ui::debug {

class DebugFiles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// A desktop is there to show a save-as dialog (not offscreen).
    Q_PROPERTY(bool hasDesktop READ hasDesktop CONSTANT)

public:
    explicit DebugFiles(QObject* parent = nullptr);

    /// Writes the text to `fileName` in the data folder, replacing it; gives the file's path,
    /// empty on failure. `toast` says where it went in an information toast.
    Q_INVOKABLE QString save(const QString& fileName, const QString& text, bool toast = true);
    /// Copies a saved file to the place picked in the save-as dialog and toasts "Saved".
    Q_INVOKABLE bool copyTo(const QString& path, const QUrl& target);
    /// Removes an export file once the save-as dialog has handed it over (or was cancelled):
    /// only a file of the data folder named like an export (isExportName).
    Q_INVOKABLE void discard(const QString& path);
    /// The text on the system clipboard and the toast "Скопировано".
    Q_INVOKABLE void copyText(const QString& text);
    /// The folder the files go to, as a URL (the save-as dialog opens there).
    Q_INVOKABLE QUrl folderUrl() const;

    bool hasDesktop() const;
    /// The data folder of the log file, else the platform's application data folder.
    static QString folder();
    /// Writes `text` to `path` through a temporary file; false with `error` set on failure.
    static bool writeFile(const QString& path, const QString& text, QString* error);
    /// "debug.txt", "logs-<ms>.txt" and "log-line-<ms>.txt": the files written only to be handed
    /// to the save-as dialog or the share sheet.
    static bool isExportName(const QString& fileName);
    /// Removes the export files of `folder` last written more than `maxAge` ago (left behind by
    /// a display without a save-as dialog, or one that ended with the dialog open); gives how
    /// many went.
    static int removeOldExports(const QString& folder, std::chrono::seconds maxAge);
};

}  // namespace vitrel::ui::debug
