#pragma once
// Stands in for the error-reporting service: keeps the envelopes POSTed to
// "[/<prefix>]/api/<project>/envelope/" in memory, lists them on GET "/__sink/envelopes" and
// forgets them on DELETE of the same path.

#include <QByteArray>
#include <QDateTime>
#include <deque>
#include <optional>

#include "pos-sim/SimHttp.h"
#include "support/format/Json.h"

namespace vitrel::tools::possim {

class EnvelopeSink {
public:
    /// At most this many envelopes are kept; the oldest go first.
    static constexpr std::size_t kCapacity = 500;
    static constexpr qsizetype kMaxBodyBytes = qsizetype{10} * 1024 * 1024;

    std::optional<SimResponse> handle(const SimRequest& request);

    /// The stored envelopes, oldest first, each as
    /// {"project", "received_at", "content_type", "auth", "valid", "size", "header", "items"}.
    const std::deque<support::format::Json>& envelopes() const { return m_envelopes; }

    /// Splits an envelope into its header and items ({"header", "payload"}); payloads that are
    /// JSON are kept as JSON, others as text. Nothing when the header line is not a JSON object.
    static std::optional<support::format::Json> parse(const QByteArray& body);

private:
    SimResponse receive(const SimRequest& request, const QString& project);

    std::deque<support::format::Json> m_envelopes;
};

}  // namespace vitrel::tools::possim
