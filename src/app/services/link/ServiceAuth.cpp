/*
 * Holds one token reply in memory and mirrors it to the protected preferences. init loads the
 * stored reply, getNewToken fetches a fresh one, and each later change passes through setAuthData,
 * so memory and storage change together. The HTTP layer reads accessToken and asks
 * renewAccessToken for a new one; clear, clearApp and signOut end up in setAuthData with no data.
 */
#include "app/services/link/ServiceAuth.h"

#include <exception>

#include "app/api/clients/AuthRestClient.h"
#include "app/config/Config.h"
#include "app/services/link/LinkRequest.h"
#include "app/services/link/SecretPreferences.h"
#include "app/services/link/ServicePayloads.h"
#include "app/services/link/StoredRecord.h"
#include "support/logging/Log.h"
#include "support/registry/ServiceRegistry.h"
#include "support/rest/Masking.h"
#include "support/rest/RequestException.h"

namespace vitrel::app::services {

using namespace support::logging;
using models::AuthData;

ServiceAuth::ServiceAuth(Collaborators collaborators) : m_with(std::move(collaborators)) {}

void ServiceAuth::init() {
    const SecretPreferences store(m_with.storage, m_with.protector);
    m_authData = decodeStored<AuthData>(store->getStringNullable(kKeyAuthData), kKeyAuthData,
                                        [&] { store->remove(kKeyAuthData); });
}

bool ServiceAuth::isContainsToken() const {
    // Empty access text with a refresh token still counts; held data with both texts empty does
    // not.
    return m_authData &&
           (!m_authData->accessToken().empty() || !m_authData->refreshToken().empty());
}

QCoro::Task<AuthData> ServiceAuth::getNewToken(bool withProgressDialog) {
    auto request = std::make_shared<api::Request<AuthData>>(
        m_with.client->getToken(kRealm, m_with.config->serviceAccountUsername,
                                m_with.config->serviceAccountPassword),
        api::RequestFlags{.isAutoCatchTokenError = false, .isShowDefaultErrors = false});
    if (withProgressDialog) request->withProgressDialog();
    // A failure or cancel leaves by exception here, so the held token is replaced only by a
    // successful reply.
    AuthData data = co_await sendForValue(request, "auth.getToken", "Failed auth.getToken");
    setAuthData(data);
    co_return data;
}

void ServiceAuth::setAuthData(std::optional<AuthData> data) {
    std::string shown = "null";
    if (data) {
        shown = support::format::dumpJson(support::rest::Masking::json(data->toJson()));
    }
    logI("Вызван " + shown);

    // Moved only now, after the log text has read it; from here on the code uses m_authData.
    m_authData = std::move(data);
    const SecretPreferences store(m_with.storage, m_with.protector);
    if (!m_authData) {
        store->remove(kKeyAuthData);
        return;
    }
    try {
        store->putString(kKeyAuthData, support::format::dumpJson(m_authData->toJson()));
    } catch (const std::exception& e) {
        // The token stays usable in memory; an older stored token must not outlive it.
        logE("Auth data could not be stored protected", std::string(e.what()));
        store->remove(kKeyAuthData);
    }
}

void ServiceAuth::clear() {
    setAuthData(std::nullopt);
}

void ServiceAuth::clearApp() {
    clear();
    m_with.payloads->clear();
}

void ServiceAuth::signOut() {
    logI("The backend refused the session: the token is dropped, the pairing stays");
    clear();
}

std::optional<std::string> ServiceAuth::accessToken() const {
    if (!m_authData) return std::nullopt;
    // With only a refresh token held this is empty text, not an absent value.
    return m_authData->accessToken();
}

bool ServiceAuth::isRefusal(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const support::rest::RequestException& e) {
        const int status = e.response().statusCode;
        // A 400 or 401 gives true; a 503, or a failure that is no RequestException, gives false
        // and so keeps the token.
        return status == 400 || status == 401;
    } catch (...) {
        return false;
    }
}

QCoro::Task<std::string> ServiceAuth::renewAccessToken() {
    std::exception_ptr failure;
    try {
        const AuthData data = co_await getNewToken(false);
        co_return data.accessToken();
    } catch (...) {
        // Success has already returned above. The exception is kept so that the caller gets the
        // same one after the token has been dropped.
        failure = std::current_exception();
    }
    if (isRefusal(failure)) {
        logI(
            "The token endpoint refused the service account: the token is dropped, the pairing "
            "stays");
        // Clears the stored copy too, so the next init does not bring the refused token back.
        clear();
    }
    std::rethrow_exception(failure);
}

}  // namespace vitrel::app::services
