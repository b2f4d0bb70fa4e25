/*
 * Builds the payload of an outgoing request and renders it as bytes to send or as a masked JSON
 * value. Each factory records a kind and fills the members belonging to it; encode(),
 * contentType() and maskedValue() switch on that kind, so a new kind needs a branch in all three.
 */
#include "support/rest/RequestBody.h"

#include <QUrl>

#include "support/rest/Masking.h"

namespace vitrel::support::rest {

using format::Json;

RequestBody RequestBody::json(Json value) {
    RequestBody b;
    b.m_kind = Kind::Json;
    b.m_json = std::move(value);
    return b;
}

RequestBody RequestBody::form(FormFields fields) {
    RequestBody b;
    b.m_kind = Kind::Form;
    b.m_form = std::move(fields);
    return b;
}

RequestBody RequestBody::text(std::string text, std::string contentType) {
    RequestBody b;
    b.m_kind = Kind::Text;
    b.m_text = std::move(text);
    b.m_textType = std::move(contentType);
    return b;
}

QByteArray RequestBody::encode() const {
    switch (m_kind) {
        case Kind::None:
            return {};
        case Kind::Json:
            return QByteArray::fromStdString(m_json.dump());
        case Kind::Form: {
            QByteArray out;
            for (const auto& [key, value] : m_form) {
                // Each field adds at least its '=', so the output is empty only before the first
                // one. The fields a="1 2" and b="" become a=1%202&b=, with the space as %20 rather
                // than '+'.
                if (!out.isEmpty()) out += '&';
                out += QUrl::toPercentEncoding(QString::fromStdString(key));
                out += '=';
                out += QUrl::toPercentEncoding(QString::fromStdString(value));
            }
            return out;
        }
        case Kind::Text:
            return QByteArray::fromStdString(m_text);
    }
    return {};
}

std::string RequestBody::contentType() const {
    switch (m_kind) {
        case Kind::None:
            return {};
        case Kind::Json:
            return "application/json; charset=utf-8";
        case Kind::Form:
            return "application/x-www-form-urlencoded";
        case Kind::Text:
            return m_textType;
    }
    return {};
}

Json RequestBody::maskedValue() const {
    switch (m_kind) {
        case Kind::None:
            return nullptr;
        case Kind::Json:
            return Masking::json(m_json);
        case Kind::Form: {
            Json out = Json::object();
            // An object holds a name once, so of repeated fields the last value stays here, while
            // encode() sends them all.
            for (const auto& [key, value] : Masking::form(m_form)) out[key] = value;
            return out;
        }
        case Kind::Text:
            return Masking::text(m_text);
    }
    return nullptr;
}

}  // namespace vitrel::support::rest
