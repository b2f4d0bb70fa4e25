/*
 * Converts the token reply between JSON and an AuthData value. Reading first makes sure of an
 * object and then takes the fields one by one; writing uses the same key names, so a stored reply
 * can be read back.
 */
#include "app/models/backend/AuthData.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using support::format::Json;
using namespace support::format;

// The order of the parameters must match the braced list in fromJson, because neighbours of the
// same type could be swapped without an error from the compiler.
AuthData::AuthData(std::string accessToken, std::int64_t expiresIn, std::int64_t refreshExpiresIn,
                   std::string refreshToken, std::string tokenType, std::int64_t notBeforePolicy,
                   std::string sessionState, std::string scope)
    : m_accessToken(std::move(accessToken)),
      m_expiresIn(expiresIn),
      m_refreshExpiresIn(refreshExpiresIn),
      m_refreshToken(std::move(refreshToken)),
      m_tokenType(std::move(tokenType)),
      m_notBeforePolicy(notBeforePolicy),
      m_sessionState(std::move(sessionState)),
      m_scope(std::move(scope)) {}

// The record name r goes into each read helper along with the key.
AuthData AuthData::fromJson(const Json& json) {
    constexpr const char* r = "AuthData";
    const Json& o = recordObject(json, r);
    // Braces: the fields are read in table order, so the first bad key is the one named.
    return AuthData{requiredText(o, "access_token", r),
                    requiredInteger(o, "expires_in", r),
                    requiredInteger(o, "refresh_expires_in", r),
                    requiredText(o, "refresh_token", r),
                    requiredText(o, "token_type", r),
                    requiredInteger(o, "not-before-policy", r),
                    requiredText(o, "session_state", r),
                    requiredText(o, "scope", r)};
}

// The result holds both tokens in plain form, so it must not end up in logs.
Json AuthData::toJson() const {
    Json j = Json::object();
    j["access_token"] = m_accessToken;
    j["expires_in"] = m_expiresIn;
    j["refresh_expires_in"] = m_refreshExpiresIn;
    j["refresh_token"] = m_refreshToken;
    j["token_type"] = m_tokenType;
    // This key is written with hyphens, unlike the others, and must stay the same as in fromJson.
    j["not-before-policy"] = m_notBeforePolicy;
    j["session_state"] = m_sessionState;
    j["scope"] = m_scope;
    return j;
}

}  // namespace vitrel::app::models
