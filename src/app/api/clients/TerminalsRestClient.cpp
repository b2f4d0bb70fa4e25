/*
 * Registers a component of a terminal and sends tasks to it. Both calls build the same path
 * prefix, put their record into the body as JSON, wait for the authenticated client and decode the
 * answer strictly. A failure in any of these steps reaches the caller as an exception from the
 * awaited task.
 */
#include "app/api/clients/TerminalsRestClient.h"

#include "app/api/clients/PathSegment.h"
#include "app/api/clients/ResponseBody.h"
#include "support/rest/HttpClientBuilder.h"

namespace vitrel::app::api {

using namespace support::rest;

namespace {
// Both parts are encoded separately, so a slash inside an id cannot add a segment: "T/1" and
// "main" give "/api/v1/terminals/T%2F1/components/main".
std::string componentPath(const std::string& terminalId, const std::string& component) {
    return "/api/v1/terminals/" + pathSegment(terminalId) + "/components/" + pathSegment(component);
}
}  // namespace

TerminalsRestClient::TerminalsRestClient(HttpClientOptions options,
                                         std::shared_ptr<TokenSession> session)
    : m_client(HttpClientBuilder::authenticatedClient(std::move(options), std::move(session),
                                                      LogMode::Compact)) {}

QCoro::Task<models::ConnectResponse> TerminalsRestClient::sendConnect(std::string terminalId,
                                                                      std::string component,
                                                                      models::ConnectData data) {
    // Own reference, because this object may be destroyed while the request is under way.
    auto client = m_client;
    auto request = client->newRequest("PUT", componentPath(terminalId, component) + "/connect");
    request.body = RequestBody::json(data.toJson());
    const HttpResponse response = co_await client->fetch(std::move(request));
    co_return decodeResponse<models::ConnectResponse>(response);
}

QCoro::Task<models::TaskResponse> TerminalsRestClient::sendTask(std::string terminalId,
                                                                std::string component,
                                                                models::TaskData task, bool sync) {
    auto client = m_client;
    auto request = client->newRequest("POST", componentPath(terminalId, component) + "/tasks");
    // The flag travels as the word "true" or "false" in the query, not in the JSON body.
    request.query = {{"sync", sync ? "true" : "false"}};
    request.body = RequestBody::json(task.toJson());
    const HttpResponse response = co_await client->fetch(std::move(request));
    co_return decodeResponse<models::TaskResponse>(response);
}

}  // namespace vitrel::app::api
