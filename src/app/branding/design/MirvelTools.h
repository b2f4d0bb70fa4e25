#pragma once
// Small tools the branding core shares: the "[MIRVEL SDK] " console log, file download (through
// HttpClient) and save, the AppBuilderException wrapper and the link joiners.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <exception>
#include <filesystem>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

namespace vitrel::support::rest {
class HttpClient;
}

namespace vitrel::app::branding {

namespace mirvel {

/// Writes "[MIRVEL SDK] " and the message to standard output (not through the logger).
void log(std::string_view message);

/// A one-frame stack trace of the caller: "function (file:line)".
std::string stackTrace(std::source_location where = std::source_location::current());

/// Throws AppBuilderException with the message, the error's text and the stack trace; when
/// the error is itself an AppBuilderException, its own error text and stack trace are used so
/// that wrapping never nests.
[[noreturn]] void throwError(const std::string& message, const std::exception_ptr& error,
                             const std::string& stackTrace);
[[noreturn]] void throwError(const std::string& message, const std::string& error,
                             const std::string& stackTrace);

/// Core form: base + link when the link is not empty and does not begin with "http" (any
/// case), else the link; then every "///" becomes "//".
std::string useGlobalLinkIfNeed(const std::string& link, const std::string& base);

/// Downloads a file: GET of the core join of link and base through `http` (a client with compact
/// log lines and the default time limits when none is given). Throws AppBuilderException
/// ("CAN NOT LOAD FILE WITH URL[...]. PLEASE CHECK URL GETTING") on a status above 399 or any
/// transport failure.
QCoro::Task<QByteArray> loadFile(std::string baseUrl, std::string link,
                                 std::shared_ptr<support::rest::HttpClient> http = {});

/// Writes the bytes to the path (creating or replacing the file atomically: readers see the old
/// file or the whole new one) and returns the path.
/// Throws std::runtime_error when the file cannot be written.
std::filesystem::path saveFile(const QByteArray& bytes, const std::filesystem::path& path);

}  // namespace mirvel

/// Application form used by screens: as the core form, but when the base ends with "/" and the
/// link begins with "/", the link's leading "/" is dropped first.
std::string useGlobalLinkIfNeed(const std::string& link, const std::string& base);

}  // namespace vitrel::app::branding
