/*
 * Holds one token reply as a value that is filled in completely when constructed and offers read
 * access only. Its JSON form serves for both reading and writing.
 */
#pragma once
// Reply of the token endpoint; also what the auth session keeps. The two tokens are secrets.

#include <cstdint>
#include <string>

#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::models {

class AuthData : public support::format::JsonSerializableModel {
public:
    // Having this constructor means there is no default one, so an AuthData without its fields
    // cannot be made.
    AuthData(std::string accessToken, std::int64_t expiresIn, std::int64_t refreshExpiresIn,
             std::string refreshToken, std::string tokenType, std::int64_t notBeforePolicy,
             std::string sessionState, std::string scope);

    /// All eight keys are required.
    static AuthData fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "AuthData"; }

    const std::string& accessToken() const { return m_accessToken; }
    // In an OAuth 2.0 reply this is a lifetime in seconds, not a clock time; the class does not
    // record when the reply arrived.
    std::int64_t expiresIn() const { return m_expiresIn; }
    std::int64_t refreshExpiresIn() const { return m_refreshExpiresIn; }
    const std::string& refreshToken() const { return m_refreshToken; }
    const std::string& tokenType() const { return m_tokenType; }
    std::int64_t notBeforePolicy() const { return m_notBeforePolicy; }
    const std::string& sessionState() const { return m_sessionState; }
    const std::string& scope() const { return m_scope; }

private:
    std::string m_accessToken;
    // The integers have no initial value here and rely on the constructor to set them.
    std::int64_t m_expiresIn;
    std::int64_t m_refreshExpiresIn;
    std::string m_refreshToken;
    std::string m_tokenType;
    std::int64_t m_notBeforePolicy;
    std::string m_sessionState;
    std::string m_scope;
};

}  // namespace vitrel::app::models
