/*
 * Turns a pairing code into a payload by one backend request, folding a failed request into the
 * returned CodeLookup instead of an exception.
 */
#include "app/services/link/ServiceLink.h"

#include "app/api/clients/PayloadsRestClient.h"
#include "app/api/pipeline/Request.h"
#include "app/services/link/LinkRequest.h"

namespace vitrel::app::services {

namespace {
constexpr int kNotFound = 404;
}  // namespace

ServiceLink::ServiceLink(Collaborators collaborators) : m_with(std::move(collaborators)) {}

QCoro::Task<ServiceLink::CodeLookup> ServiceLink::lookUpCode(std::string code) const {
    // Shared with the callback, since after a cancel this coroutine ends while the detached send
    // still holds the request and its callback.
    auto notFound = std::make_shared<bool>(false);
    auto request = std::make_shared<api::Request<models::RootPayload>>(
        m_with.payloadsClient->getPayload(code),
        api::RequestFlags{.isAutoCatchTokenError = false, .isShowDefaultErrors = true});
    request->onErrorApi([notFound](const support::rest::RequestException&) { *notFound = true; },
                        kNotFound);
    request->withProgressDialog();
    CodeLookup lookup;
    try {
        lookup.payload =
            co_await sendForValue(request, "payloads.getPayload", "Failed payloads.getPayload");
    } catch (...) {
        // A cancelled overlay and other failures: the pipeline has shown what there is to show.
        lookup.wrongCode = *notFound;
    }
    // A 404 gives no payload and wrongCode true; a 500 gives no payload and wrongCode false.
    co_return lookup;
}

}  // namespace vitrel::app::services
