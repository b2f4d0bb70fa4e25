/*
 * Writes debug texts to files, copies and deletes those files, and fills the clipboard, telling
 * the user the outcome through toasts. save() and copyTo() share writeFile(); when they fail, the
 * cause goes to the log and the toast only points there. discard() and removeOldExports() delete
 * nothing whose name isExportName() does not accept.
 */
#include "ui/debug/DebugFiles.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include "support/format/PathText.h"
#include "support/logging/Log.h"
#include "support/logging/LoggerSetup.h"
#include "support/registry/ServiceRegistry.h"
#include "support/rest/Toaster.h"

namespace vitrel::ui::debug {

namespace {

void toast(const QString& text, bool error) {
    auto& registry = support::registry::ServiceRegistry::instance();
    // Without a registered Toaster the message is dropped, and the file or clipboard work goes on
    // unaffected.
    if (!registry.isRegistered<support::rest::Toaster>()) return;
    const auto toaster = registry.get<support::rest::Toaster>();
    if (error)
        toaster->showError(text.toStdString());
    else
        toaster->showMessage(text.toStdString());
}

}  // namespace

DebugFiles::DebugFiles(QObject* parent) : QObject(parent) {}

bool DebugFiles::hasDesktop() const {
    const QString platform = QGuiApplication::platformName();
    // "offscreen" and "minimal" are Qt platforms that show no windows to a user; an empty name
    // counts as no desktop too.
    return !platform.isEmpty() && platform != QLatin1String("offscreen") &&
           platform != QLatin1String("minimal");
}

QString DebugFiles::folder() {
    const auto data = support::logging::dataFolder();
    if (!data.empty()) return support::format::pathToQString(data);
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QUrl DebugFiles::folderUrl() const {
    return QUrl::fromLocalFile(folder());
}

bool DebugFiles::writeFile(const QString& path, const QString& text, QString* error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // The target is replaced only by commit(), which a failed open or write never reaches, so an
    // existing file then keeps its content.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

QString DebugFiles::save(const QString& fileName, const QString& text, bool showToast) {
    // Only a plain file name: the folder is always the data folder.
    const QString name = QFileInfo(fileName).fileName();
    QString path = QDir(folder()).filePath(name);
    QString error;
    if (name.isEmpty() || !writeFile(path, text, &error)) {
        support::logging::logE("Export failed: " + path.toStdString(), error.toStdString());
        toast(QStringLiteral("Не удалось сохранить файл. Ошибка в логах"), true);
        return {};
    }
    if (showToast) toast(QStringLiteral("Сохранено: ") + QDir::toNativeSeparators(path), false);
    return path;
}

bool DebugFiles::copyTo(const QString& path, const QUrl& target) {
    const QString to = target.isLocalFile() ? target.toLocalFile() : target.toString();
    // The content passes through QString as UTF-8 and is written as UTF-8 again, which suits text
    // exports; bytes that are not valid UTF-8 would not survive the copy.
    QFile source(path);
    QString error;
    if (!source.open(QIODevice::ReadOnly)) {
        error = source.errorString();
    } else if (writeFile(to, QString::fromUtf8(source.readAll()), &error)) {
        toast(QStringLiteral("Saved"), false);
        return true;
    }
    support::logging::logE("Export failed: " + to.toStdString(), error.toStdString());
    toast(QStringLiteral("Не удалось сохранить файл. Ошибка в логах"), true);
    return false;
}

bool DebugFiles::isExportName(const QString& fileName) {
    // The anchors make the whole name count: "logs-12.txt" matches, "logs-.txt" and "my-debug.txt"
    // do not.
    static const QRegularExpression pattern(
        QStringLiteral("^(debug\\.txt|logs-\\d+\\.txt|log-line-\\d+\\.txt)$"));
    return pattern.match(fileName).hasMatch();
}

void DebugFiles::discard(const QString& path) {
    const QFileInfo info(path);
    // Both folders are compared in canonical form, so a path through a symbolic link or ".." still
    // counts as the data folder, while a "debug.txt" elsewhere is left alone.
    if (!isExportName(info.fileName()) ||
        QDir(info.absolutePath()).canonicalPath() != QDir(folder()).canonicalPath())
        return;
    QFile::remove(info.absoluteFilePath());
}

int DebugFiles::removeOldExports(const QString& folder, std::chrono::seconds maxAge) {
    const QDateTime oldest = QDateTime::currentDateTimeUtc().addSecs(-maxAge.count());
    int removed = 0;
    const auto files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const auto& info : files) {
        // With a maxAge of 3600 seconds at 12:00:00, a file changed at 11:00:00 or later stays and
        // one from 10:59:59 goes.
        if (!isExportName(info.fileName()) || info.lastModified().toUTC() >= oldest) continue;
        if (QFile::remove(info.absoluteFilePath())) ++removed;
    }
    return removed;
}

void DebugFiles::copyText(const QString& text) {
    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
    toast(QStringLiteral("Скопировано"), false);
}

}  // namespace vitrel::ui::debug
