/*
 * Builds the simulator's requests and responses as plain values. fromPath fills just the method
 * and the path parts; the caller adds query, headers and body. The error helpers all end in json,
 * so they share one body format.
 */
#include "pos-sim/SimHttp.h"

#include <QUrl>

namespace vitrel::tools::possim {

using support::format::Json;

QByteArray SimRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

SimRequest SimRequest::fromPath(const QByteArray& method, const QString& encodedPath) {
    SimRequest request;
    request.method = method;
    // Split before decoding so that an encoded "/" inside a segment stays in that segment.
    const QStringList parts = encodedPath.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        request.segments.append(QUrl::fromPercentEncoding(part.toUtf8()));
    }
    // Empty parts were dropped above, so "/a" and "/a/" have equal segments and differ in this
    // flag alone. The root path "/" does not count as having a trailing slash.
    request.trailingSlash = encodedPath.size() > 1 && encodedPath.endsWith(u'/');
    return request;
}

SimResponse SimResponse::json(int status, const Json& body) {
    SimResponse response;
    response.status = status;
    response.body = QByteArray::fromStdString(support::format::dumpJson(body));
    return response;
}

SimResponse SimResponse::error(int status, const std::string& detail,
                               const std::string& errorCode) {
    return json(status, Json{{"detail", detail}, {"error_code", errorCode}});
}

SimResponse SimResponse::notFound() {
    return error(404, "Not found", "not_found");
}

SimResponse SimResponse::methodNotAllowed() {
    return error(405, "Method not allowed", "method_not_allowed");
}

}  // namespace vitrel::tools::possim
