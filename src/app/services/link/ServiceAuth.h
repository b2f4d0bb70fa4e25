#pragma once
// Owns the display's access token: the last token reply, kept in memory and protected in the
// preferences. Tokens come from the token endpoint with the service account of the build; there
// is no interactive login. The token is never checked for expiry here: an expired one shows up
// as a 401, which the token-renewal interceptor answers with getNewToken.

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "app/api/pipeline/SessionSink.h"
#include "app/models/backend/AuthData.h"
#include "support/rest/TokenSession.h"

namespace vitrel::app::config {
class Config;
}
namespace vitrel::app::api {
class AuthRestClient;
}
namespace vitrel::support::storage {
class ToolsStorage;
}
namespace vitrel::support::secrets {
class SecretProtector;
}

namespace vitrel::app::services {

class ServicePayloads;

class ServiceAuth : public support::rest::TokenSession, public api::SessionSink {
public:
    static constexpr const char* kKeyAuthData = "ServiceAuth.keyStorageAuthData";
    static constexpr const char* kRealm = "master";

    /// What the service works with, handed over by its registration.
    struct Collaborators {
        std::shared_ptr<const config::Config> config;
        std::shared_ptr<api::AuthRestClient> client;
        std::shared_ptr<ServicePayloads> payloads;
        std::shared_ptr<support::storage::ToolsStorage> storage;
        std::shared_ptr<support::secrets::SecretProtector> protector;
    };

    /// Tokens come from `client` with the service account of `config` and are kept in `storage`,
    /// protected by `protector`; a sign-out forgets the pairing in `payloads`.
    explicit ServiceAuth(Collaborators collaborators);

    /// Reads the stored auth data; a value that cannot be read or decoded is logged, removed and
    /// treated as absent.
    void init();

    /// An access token, or else a refresh token, is held and not empty.
    bool isContainsToken() const override;

    /// Password grant of the service account through the request pipeline, without the 401
    /// reaction and without default error alerts. On success the reply is kept and stored. On
    /// failure the pipeline's error is thrown (RequestException, the network error, the internal
    /// error, or ApiUnknownError "Failed auth.getToken") and nothing changes; a cancelled
    /// overlay throws RequestCancelledError.
    QCoro::Task<models::AuthData> getNewToken(bool withProgressDialog);

    /// Keeps `data` and stores it protected, or removes the stored value when absent. The log
    /// line masks the two tokens.
    void setAuthData(std::optional<models::AuthData> data);
    void clear();
    /// The debug screen's reset: the token, then the pairing payload. The terminal registration,
    /// the queue and the current context stay.
    void clearApp();
    /// The pipeline's reaction to a refused session: the token only; the pairing stays.
    void signOut() override;

    const std::optional<models::AuthData>& authData() const { return m_authData; }

    // TokenSession
    std::optional<std::string> accessToken() const override;
    /// getNewToken without overlay. When the token endpoint refuses the credentials (400 or
    /// 401) the held token is dropped before the failure is thrown; on a network error or any
    /// other answer everything stays as it was, for a later retry.
    QCoro::Task<std::string> renewAccessToken() override;
    /// Whether a failure of getNewToken is the token endpoint refusing the credentials.
    static bool isRefusal(const std::exception_ptr& failure);

private:
    Collaborators m_with;
    std::optional<models::AuthData> m_authData;
};

}  // namespace vitrel::app::services
