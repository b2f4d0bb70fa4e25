#pragma once
// The loyalty guest attached to an order.

#include <string>

#include "support/format/JsonSerializableModel.h"
#include "support/format/JsonValueRef.h"

namespace vitrel::app::models {

class Client : public support::format::JsonSerializableModel {
public:
    Client() = default;

    /// Throws support::format::JsonFormatError on a value of the wrong type.
    static Client fromJson(const support::format::Json& json) { return fromValue(json); }
    /// The same from either a Json tree or a JsonTape.
    static Client fromValue(support::format::JsonValueRef json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "Client"; }

    const std::string& name() const { return m_name; }
    const std::string& surname() const { return m_surname; }
    const std::string& phoneNumber() const { return m_phoneNumber; }
    const std::string& cardNumber() const { return m_cardNumber; }
    /// URL of the guest's picture.
    const std::string& imageUrl() const { return m_imageUrl; }

private:
    std::string m_name;
    std::string m_surname;
    std::string m_phoneNumber;
    std::string m_cardNumber;
    std::string m_imageUrl;
};

}  // namespace vitrel::app::models
