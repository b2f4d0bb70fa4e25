#pragma once
// The body of an outgoing request: none, a JSON value, form fields or plain text.

#include <QByteArray>
#include <string>
#include <utility>
#include <vector>

#include "support/format/Json.h"

namespace vitrel::support::rest {

/// Form fields in sending order.
using FormFields = std::vector<std::pair<std::string, std::string>>;

class RequestBody {
public:
    enum class Kind { None, Json, Form, Text };

    RequestBody() = default;
    static RequestBody json(format::Json value);
    static RequestBody form(FormFields fields);
    static RequestBody text(std::string text,
                            std::string contentType = "text/plain; charset=utf-8");

    Kind kind() const { return m_kind; }
    bool isNone() const { return m_kind == Kind::None; }
    const format::Json& jsonValue() const { return m_json; }
    const FormFields& formFields() const { return m_form; }
    const std::string& textValue() const { return m_text; }

    /// The bytes sent: JSON text, "application/x-www-form-urlencoded" fields, or the text.
    QByteArray encode() const;
    /// The content type that goes with the bytes; empty for no body.
    std::string contentType() const;
    /// The body as a JSON value for logs and reports, credentials masked: the JSON value, the
    /// form as an object of its fields, the text as a string, null for no body.
    format::Json maskedValue() const;

private:
    Kind m_kind = Kind::None;
    format::Json m_json;
    FormFields m_form;
    std::string m_text;
    std::string m_textType;
};

}  // namespace vitrel::support::rest
