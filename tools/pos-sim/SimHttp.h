#pragma once
// One HTTP exchange of the simulator, free of the server library: the routes are plain functions
// from a SimRequest to a SimResponse, so they are tested without sockets.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include "support/format/Json.h"

namespace vitrel::tools::possim {

/// A received request with its path already split into decoded segments.
struct SimRequest {
    QByteArray method;
    /// Decoded path segments: "/api/v1/payload/12%2F3" gives {"api", "v1", "payload", "12/3"}.
    QStringList segments;
    /// True when the path ended with "/".
    bool trailingSlash = false;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    /// The first header of that name, compared without regard to letter case; empty when none.
    QByteArray header(const QByteArray& name) const;
    /// Splits an encoded path ("/a/b%2Fc/") into segments and the trailing-slash flag.
    static SimRequest fromPath(const QByteArray& method, const QString& encodedPath);
};

/// The answer to one request.
struct SimResponse {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;

    static SimResponse json(int status, const support::format::Json& body);
    /// A JSON error body {"detail": ..., "error_code": ...} as the backend services give it.
    static SimResponse error(int status, const std::string& detail, const std::string& errorCode);
    static SimResponse notFound();
    static SimResponse methodNotAllowed();
};

}  // namespace vitrel::tools::possim
