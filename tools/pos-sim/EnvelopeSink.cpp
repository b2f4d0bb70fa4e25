/*
 * Records error-report envelopes in a bounded in-memory queue and lets a client list or clear
 * them. A POST goes from handle() to receive(), which has parse() split the body into header and
 * items, stores the outcome and then answers. Malformed envelopes are stored too, marked invalid,
 * before their 400 reply goes out. Oversized ones are turned away unstored.
 */
#include "pos-sim/EnvelopeSink.h"

#include <QLoggingCategory>

#include "pos-sim/SimUtil.h"

Q_LOGGING_CATEGORY(lcSink, "vitrel.possim.sink")

namespace vitrel::tools::possim {

using support::format::Json;

namespace {

// Leaves pos one past the newline. When the last line has no newline, pos ends at size + 1, so
// callers must not subtract it from the size unclamped.
QByteArray readLine(const QByteArray& body, qsizetype& pos) {
    qsizetype end = body.indexOf('\n', pos);
    if (end < 0) end = body.size();
    QByteArray line = body.mid(pos, end - pos);
    pos = end + 1;
    return line;
}

Json jsonOrText(const QByteArray& bytes) {
    Json json = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!json.is_discarded()) return json;
    // fromUtf8 replaces invalid bytes, which keeps the stored string valid UTF-8; the JSON library
    // refuses to dump anything else.
    return QString::fromUtf8(bytes).toStdString();
}

// The auth header names the DSN's public key; it is kept out of the listing.
Json authFields(const QByteArray& header) {
    Json fields = Json::object();
    QByteArray text = header.trimmed();
    if (text.startsWith("Sentry ")) text = text.mid(7);
    for (const QByteArray& part : text.split(',')) {
        // Splits at the first "=", so a value may itself contain "=". Parts without a key are
        // skipped.
        const qsizetype eq = part.indexOf('=');
        if (eq <= 0) continue;
        const std::string key = part.left(eq).trimmed().toStdString();
        const std::string value = part.mid(eq + 1).trimmed().toStdString();
        fields[key] = key == "sentry_key" || key == "sentry_secret" ? "***" : value;
    }
    return fields;
}

}  // namespace

std::optional<Json> EnvelopeSink::parse(const QByteArray& body) {
    qsizetype pos = 0;
    const QByteArray headerLine = readLine(body, pos);
    Json header = Json::parse(headerLine.begin(), headerLine.end(), nullptr, false);
    if (header.is_discarded() || !header.is_object()) return std::nullopt;
    Json items = Json::array();
    while (pos < body.size()) {
        const QByteArray itemLine = readLine(body, pos);
        if (itemLine.trimmed().isEmpty()) continue;
        Json itemHeader = Json::parse(itemLine.begin(), itemLine.end(), nullptr, false);
        if (itemHeader.is_discarded() || !itemHeader.is_object()) return std::nullopt;
        QByteArray payload;
        const auto length = itemHeader.find("length");
        // With a length the payload may span lines: {"length":5} takes exactly five bytes,
        // newlines included. A missing, negative or non-integer length falls back to reading one
        // line.
        if (length != itemHeader.end() && length->is_number_unsigned()) {
            const auto size = length->get<std::uint64_t>();
            // pos can be size + 1 here, and the clamp makes the remainder 0 instead of a huge
            // unsigned number. A length of 0 at the end of the body therefore still passes.
            if (size > std::uint64_t(body.size() - std::min(pos, body.size()))) return std::nullopt;
            payload = body.mid(pos, qsizetype(size));
            pos += qsizetype(size);
            // The newline after a payload is a separator and not counted in its length.
            if (pos < body.size() && body[pos] == '\n') ++pos;
        } else {
            payload = readLine(body, pos);
        }
        items.push_back(Json{{"header", std::move(itemHeader)}, {"payload", jsonOrText(payload)}});
    }
    return Json{{"header", std::move(header)}, {"items", std::move(items)}};
}

std::optional<SimResponse> EnvelopeSink::handle(const SimRequest& request) {
    const QStringList& s = request.segments;
    if (s.size() == 2 && s[0] == u"__sink" && s[1] == u"envelopes") {
        if (request.method == "GET") {
            Json list = Json::array();
            for (const Json& envelope : m_envelopes) list.push_back(envelope);
            return SimResponse::json(200, list);
        }
        if (request.method == "DELETE") {
            m_envelopes.clear();
            return SimResponse::json(200, Json::object());
        }
        return SimResponse::methodNotAllowed();
    }
    const qsizetype n = s.size();
    // Counts from the end so that any prefix is accepted: "/a/api/7/envelope" gives project "7".
    if (n >= 3 && s[n - 3] == u"api" && s[n - 1] == u"envelope") {
        if (request.method != "POST") return SimResponse::methodNotAllowed();
        return receive(request, s[n - 2]);
    }
    return std::nullopt;
}

SimResponse EnvelopeSink::receive(const SimRequest& request, const QString& project) {
    if (request.body.size() > kMaxBodyBytes) {
        return SimResponse::error(413, "Envelope too large", "too_large");
    }
    const auto parsed = parse(request.body);
    Json entry{{"project", project.toStdString()},
               {"received_at", isoTime(QDateTime::currentDateTime())},
               {"content_type", request.header("Content-Type").toStdString()},
               {"auth", authFields(request.header("X-Sentry-Auth"))},
               {"valid", parsed.has_value()},
               {"size", request.body.size()}};
    if (parsed) {
        entry["header"] = parsed->at("header");
        entry["items"] = parsed->at("items");
    } else {
        // A malformed body is kept as text for inspection, cut to its first 65536 bytes.
        entry["raw"] = QString::fromUtf8(request.body.left(qsizetype{64} * 1024)).toStdString();
    }
    m_envelopes.push_back(std::move(entry));
    while (m_envelopes.size() > kCapacity) m_envelopes.pop_front();
    qCInfo(lcSink) << "envelope received for project" << project << (parsed ? "" : "(malformed)");
    if (!parsed) return SimResponse::error(400, "Malformed envelope", "invalid_envelope");
    Json reply = Json::object();
    // The id is echoed if the header has one as a string; otherwise the reply is an empty object.
    if (const auto id = parsed->at("header").find("event_id");
        id != parsed->at("header").end() && id->is_string()) {
        reply["id"] = *id;
    }
    return SimResponse::json(200, reply);
}

}  // namespace vitrel::tools::possim
