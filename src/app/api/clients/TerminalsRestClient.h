#pragma once
// The terminals service: the display's registration (connect) and tasks to a POS terminal.
// Bearer token; an expired token is renewed and the call repeated once.

#include <memory>
#include <string>

#include <QCoro/QCoroTask>

#include "app/models/backend/ConnectData.h"
#include "app/models/backend/ConnectResponse.h"
#include "app/models/backend/TaskData.h"
#include "app/models/backend/TaskResponse.h"
#include "support/rest/HttpClient.h"

namespace vitrel::support::rest {
class TokenSession;
}

namespace vitrel::app::api {

class TerminalsRestClient {
public:
    /// `options.baseUrl` is the terminals service's base URL; `session` gives and renews tokens.
    TerminalsRestClient(support::rest::HttpClientOptions options,
                        std::shared_ptr<support::rest::TokenSession> session);

    /// PUT "/api/v1/terminals/<terminalId>/components/<component>/connect" with `data` as JSON.
    QCoro::Task<models::ConnectResponse> sendConnect(std::string terminalId, std::string component,
                                                     models::ConnectData data);

    /// POST "/api/v1/terminals/<terminalId>/components/<component>/tasks?sync=<sync>" with `task`
    /// as JSON.
    QCoro::Task<models::TaskResponse> sendTask(std::string terminalId, std::string component,
                                               models::TaskData task, bool sync = true);

    support::rest::HttpClient& httpClient() { return *m_client; }

private:
    std::shared_ptr<support::rest::HttpClient> m_client;
};

}  // namespace vitrel::app::api
