#pragma once
// Writing fixture files: the parent folders are made and the whole content is written, or the
// call says it could not (the test asserts on it).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <filesystem>
#include <string>

namespace vitrel::testsupport {

/// Writes `bytes` to `path`, replacing the file and making its folder; false when it cannot.
[[nodiscard]] inline bool writeFile(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

[[nodiscard]] inline bool writeFile(const std::filesystem::path& path, const std::string& text) {
    return writeFile(QString::fromStdString(path.string()), QByteArray::fromStdString(text));
}

}  // namespace vitrel::testsupport
