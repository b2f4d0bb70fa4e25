/*
 * Joins links to a base address, downloads and saves files, prints tagged lines to standard output
 * and wraps failures in AppBuilderException. loadFile ties most of this together: it joins the
 * link, logs it, awaits the download and reports a failed download through throwError. saveFile is
 * a separate step that loadFile does not call, and it reports failure with std::runtime_error
 * instead. No state is kept here between calls.
 */
#include "app/branding/design/MirvelTools.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <QSaveFile>
#include <QUrl>

#include "app/branding/design/AppBuilderException.h"
#include "support/format/PathText.h"
#include "support/logging/LogText.h"
#include "support/rest/DownloadLimits.h"
#include "support/rest/HttpClientBuilder.h"
#include "support/rest/HttpError.h"

namespace vitrel::app::branding {

namespace mirvel {

void log(std::string_view message) {
    // Standard output reaches the journal too: one masked line, like every log line.
    const std::string line = support::logging::LogText::clean(message);
    std::fprintf(stdout, "[MIRVEL SDK] %s\n", line.c_str());
    // Flushed per line, because standard output may be buffered when it is not a terminal and the
    // line would then show up late.
    std::fflush(stdout);
}

std::string stackTrace(std::source_location where) {
    return std::string(where.function_name()) + " (" + where.file_name() + ":" +
           std::to_string(where.line()) + ")";
}

// Rethrows the stored error to learn its type, then throws the wrapper from the matching handler.
// A null error skips the rethrow and reaches the last line, which throws with an empty error text.
// For an AppBuilderException the trace argument is ignored in favour of the one it already
// carries.
void throwError(const std::string& message, const std::exception_ptr& error,
                const std::string& trace) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const AppBuilderException& wrapped) {
        throw AppBuilderException(message, wrapped.error(), wrapped.stackTrace());
    } catch (const std::exception& e) {
        throw AppBuilderException(message, e.what(), trace);
    } catch (...) {
        throw AppBuilderException(message, "unknown error", trace);
    }
    throw AppBuilderException(message, "", trace);
}

void throwError(const std::string& message, const std::string& error, const std::string& trace) {
    throw AppBuilderException(message, error, trace);
}

// Only the first four characters are compared, so "https" passes as absolute too, and a link
// shorter than four characters counts as relative. An empty link stays empty and does not turn
// into the base.
std::string useGlobalLinkIfNeed(const std::string& link, const std::string& base) {
    std::string lower = link.substr(0, 4);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    std::string result = (!link.empty() && lower != "http") ? base + link : link;
    // One left-to-right pass, as a plain replace-all: "////" becomes "///".
    for (auto pos = result.find("///"); pos != std::string::npos; pos = result.find("///", pos + 2))
        result.replace(pos, 3, "//");
    return result;
}

// The parameters are taken by value because the coroutine can outlive the caller's arguments while
// it is suspended.
QCoro::Task<QByteArray> loadFile(std::string baseUrl, std::string link,
                                 std::shared_ptr<support::rest::HttpClient> http) {
    const std::string url = useGlobalLinkIfNeed(link, baseUrl);
    const std::string failure = "CAN NOT LOAD FILE WITH URL[" + url + "]. PLEASE CHECK URL GETTING";
    log("loading file from url: [" + url + "]");
    if (!http) http = support::rest::HttpClientBuilder::instanceClient();
    QByteArray body;
    try {
        try {
            // Its one use is the brand's font files.
            body = (co_await http->download(QUrl(QString::fromStdString(url)), {},
                                            support::rest::limits::kFontBytes))
                       .body;
        } catch (const support::rest::HttpError& error) {
            const auto& answer = error.response();
            if (!answer) throw;
            // This throw lands in the outer handler, which wraps it again; throwError then keeps
            // the status text and trace set here. An HttpError without a response goes the same
            // way and is reported by its what() text.
            throwError(
                failure,
                url + " - " + std::to_string(answer->statusCode) + " " + answer->statusMessage,
                stackTrace());
        }
    } catch (...) {
        throwError(failure, std::current_exception(), stackTrace());
    }
    const QString text = QString::fromUtf8(body);
    // The text is decoded for the log only, and the bytes are returned as received. The limit
    // counts QString characters while the logged length counts bytes, so 60 two-byte letters are
    // logged as length 120.
    if (text.size() < 100)
        log("loaded response[" + url + "] length " + std::to_string(body.size()));
    else
        log("loaded response[" + url + "]: " + text.left(100).toStdString());
    co_return body;
}

std::filesystem::path saveFile(const QByteArray& bytes, const std::filesystem::path& path) {
    const std::string line = "saving file with path [" + support::format::pathToUtf8(path) + "]";
    std::fprintf(stdout, "%s\n", support::logging::LogText::clean(line).c_str());
    log(line);
    // Written beside and renamed over the old file: a crash or a full disk never leaves a
    // half-written file that later starts would load.
    QSaveFile file(support::format::pathToQString(path));
    // The order matters: commit() runs only after a full write, and it is what puts the new file
    // in place. If an earlier step fails, QSaveFile drops its temporary file and the old one
    // stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write file [" + support::format::pathToUtf8(path) + "]");
    return path;
}

}  // namespace mirvel

std::string useGlobalLinkIfNeed(const std::string& link, const std::string& base) {
    // Without this step, base "b/" and link "/x" would give "b//x", which the core form leaves
    // alone because it only shortens runs of three slashes.
    if (base.ends_with('/') && link.starts_with('/'))
        return mirvel::useGlobalLinkIfNeed(link.substr(1), base);
    return mirvel::useGlobalLinkIfNeed(link, base);
}

}  // namespace vitrel::app::branding
