#pragma once
// Small helpers shared by the simulator's parts.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <string>

namespace vitrel::tools::possim {

/// A random version-4 UUID in its hyphenated form without braces.
QString newUuid();
/// A random URL-safe token of 32 bytes.
QString newToken();
/// ISO 8601 with milliseconds and the local zone offset, e.g. "2025-03-01T12:00:00.250+03:00".
std::string isoTime(const QDateTime& time);
/// Equal contents in a time that does not depend on where they first differ.
bool sameSecret(const QByteArray& a, const QByteArray& b);
/// Decodes an application/x-www-form-urlencoded body ("+" is a space).
QString formValue(const QByteArray& body, const QString& key, bool* present = nullptr);

}  // namespace vitrel::tools::possim
