/*
 * Maps GET requests under "images" to files in one folder. handle() checks the name's form before
 * it touches the disk, then the file's kind and size, and answers 404 for all of these failures
 * alike.
 */
#include "pos-sim/ImageFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace vitrel::tools::possim {

namespace {

// Files are read whole into memory, so this bounds the memory one reply takes.
constexpr qint64 kMaxFileBytes = qint64{32} * 1024 * 1024;

QByteArray contentType(const QString& name) {
    // Lower-cased, so "A.PNG" counts as png.
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == u"png") return "image/png";
    if (suffix == u"jpg" || suffix == u"jpeg") return "image/jpeg";
    if (suffix == u"svg") return "image/svg+xml";
    if (suffix == u"webp") return "image/webp";
    if (suffix == u"gif") return "image/gif";
    return "application/octet-stream";
}

}  // namespace

ImageFolder::ImageFolder(QString folder) : m_folder(std::move(folder)) {}

bool ImageFolder::isServableName(const QString& name) {
    // One leading character without a dot, then up to 127 more. Slashes are not in the set, and
    // "..", "." and hidden names fail on their first character.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,127}$"));
    return pattern.match(name).hasMatch();
}

std::optional<SimResponse> ImageFolder::handle(const SimRequest& request) const {
    const QStringList& s = request.segments;
    // Past this test the request is ours: it gets an error reply, never nullopt.
    if (s.isEmpty() || s[0] != u"images") return std::nullopt;
    if (request.method != "GET") return SimResponse::methodNotAllowed();
    if (s.size() != 2 || !isServableName(s[1])) return SimResponse::notFound();

    const QFileInfo info(QDir(m_folder).filePath(s[1]));
    // A symbolic link could point anywhere: only regular files of the folder itself are served.
    if (!info.isFile() || info.isSymLink() || info.size() > kMaxFileBytes) {
        return SimResponse::notFound();
    }
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) return SimResponse::notFound();
    SimResponse response;
    response.contentType = contentType(s[1]);
    response.body = file.readAll();
    return response;
}

}  // namespace vitrel::tools::possim
