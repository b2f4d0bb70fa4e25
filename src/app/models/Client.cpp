/*
 * Maps the guest's five text fields from JSON and back; they are plain strings, so a missing key
 * and an empty text look alike once decoded.
 */
#include "app/models/Client.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using namespace support::format;

Client Client::fromValue(JsonValueRef json) {
    requireObject(json, "");
    Client client;
    client.m_name = readText(json, "name");
    client.m_surname = readText(json, "surname");
    client.m_phoneNumber = readText(json, "phoneNumber");
    client.m_cardNumber = readText(json, "cardNumber");
    client.m_imageUrl = readText(json, "imageUrl");
    return client;
}

// Writes the five keys even when their texts are empty, so a default Client still gives a full
// object.
Json Client::toJson() const {
    Json json = Json::object();
    json["name"] = m_name;
    json["surname"] = m_surname;
    json["phoneNumber"] = m_phoneNumber;
    json["cardNumber"] = m_cardNumber;
    json["imageUrl"] = m_imageUrl;
    return json;
}

}  // namespace vitrel::app::models
