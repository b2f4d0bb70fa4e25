#pragma once
// The design mock-up overlay's state: the mock-up link typed on the debug screen, the PNG of
// that frame downloaded from the design tool's image export API, the loading flag and the last
// error. The overlay switch and the link persist in the preferences. A lazily created singleton
// of the registry; every change is announced with EventFigmaUpdate.
//
// The access token goes only to the API host, in the "X-Figma-Token" header; the image itself
// is fetched from the address the API answers with, without the token. Neither request is
// logged, so the token never reaches a log line.

#include <QByteArray>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QCoro/QCoroTask>

#include "support/rest/DownloadLimits.h"

namespace vitrel::support::storage {
class ToolsStorage;
}
namespace vitrel::support::rest {
class HttpClient;
}

namespace vitrel::support::figma {

/// A failed download; what() is the text the overlay's panel shows.
class FigmaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The parts of a mock-up link the export API needs.
struct FigmaLink {
    std::string fileKey;
    /// The frame's id with every "-" turned into ":".
    std::string nodeId;
};

class ToolsFigma : public std::enable_shared_from_this<ToolsFigma> {
public:
    static constexpr const char* figmaEnabledKey = "ToolsFigma.figmaEnabledKey";
    static constexpr const char* figmaUrlKey = "ToolsFigma.figmaUrlKey";
    static constexpr const char* kNoToken =
        "figmaToken is Empty. Please call ToolsFigma.init with figmaToken.";
    static constexpr const char* kNotExtracted = "Error: not extracted";
    static constexpr const char* kUnknown = "Error: UNKNOWN";
    static constexpr const char* kNoImageUrl = "Error: imageUrl == null";
    /// A mock-up bigger than this is refused rather than held in memory.
    static constexpr qsizetype kMaxImageBytes = rest::limits::kMockupFrameBytes;

    /// `apiBaseUrl` is the export API's host ("https://api.figma.com").
    ToolsFigma(std::shared_ptr<storage::ToolsStorage> storage, std::string apiBaseUrl);
    ~ToolsFigma();

    /// Sets the access token (a build setting).
    void init(std::string token);

    bool isFigmaEnabled() const;
    /// Stores the switch and announces it.
    void setFigmaEnabled(bool enabled);
    /// The stored link; empty when none.
    std::string getFigmaUrl() const;

    /// Stores the link, drops the image and downloads the link's frame. Gives the bytes, or
    /// nothing on failure (then lastError() holds the reason). A later call wins: the result of
    /// an older link that finishes later changes nothing. Never throws.
    QCoro::Task<std::optional<QByteArray>> setFigmaUrl(std::string link);

    const std::string& currentLink() const { return m_link; }
    bool isLoading() const { return m_loading; }
    const std::optional<QByteArray>& image() const { return m_image; }
    const std::optional<std::string>& lastError() const { return m_lastError; }

    /// File key (second path segment) and node id (query "node-id"); throws FigmaError
    /// kNotExtracted when either is missing.
    static FigmaLink parseLink(std::string_view link);

private:
    QCoro::Task<QByteArray> download(std::string link);
    void announce() const;

    std::shared_ptr<storage::ToolsStorage> m_storage;
    std::shared_ptr<rest::HttpClient> m_client;
    std::string m_apiBaseUrl;
    std::string m_token;
    std::string m_link;
    bool m_loading = false;
    std::optional<QByteArray> m_image;
    std::optional<std::string> m_lastError;
};

}  // namespace vitrel::support::figma
