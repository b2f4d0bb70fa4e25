#pragma once
// File paths as text, UTF-8 on every platform. On Windows a std::filesystem::path made from a
// std::string, and path::string(), go through the ANSI code page: a Cyrillic profile folder
// would be garbled or throw. Paths cross to and from text only through these.

#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

namespace vitrel::support::format {

/// The path as a QString (for QFile, QDir, QUrl).
QString pathToQString(const std::filesystem::path& path);
/// The path as UTF-8 text (for log lines and messages).
std::string pathToUtf8(const std::filesystem::path& path);
/// A path from a QString (command line, Qt's standard locations).
std::filesystem::path pathFromQString(const QString& text);
/// A path from UTF-8 text.
std::filesystem::path pathFromUtf8(std::string_view text);

}  // namespace vitrel::support::format
