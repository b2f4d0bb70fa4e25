/*
 * Joins the compiled-in folders with relative paths and reads fixtures as raw bytes.
 */
#include "testsupport/SourcePaths.h"

#include <QFile>

namespace vitrel::testsupport {

namespace {

QString under(const char* folder, std::string_view relative) {
    // The size is passed because a string_view need not end in a null character.
    return QString::fromUtf8(folder) + u'/' +
           QString::fromUtf8(relative.data(), static_cast<qsizetype>(relative.size()));
}

}  // namespace

QString fixturesDir() {
    return QStringLiteral(VITREL_FIXTURES);
}

QString assetsDir() {
    return QStringLiteral(VITREL_ASSETS);
}

QString fixturePath(std::string_view relative) {
    return under(VITREL_FIXTURES, relative);
}

QString assetPath(std::string_view relative) {
    return under(VITREL_ASSETS, relative);
}

std::string fixtureText(std::string_view relative) {
    QFile file(fixturePath(relative));
    // A missing file and an empty one look the same to the caller.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

}  // namespace vitrel::testsupport
