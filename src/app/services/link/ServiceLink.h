#pragma once
// The staff side of the terminal link: the steps of pairing that talk to the backend, for the
// dialogs to call. A screen asks this service and shows what it answers; it never builds a
// request itself.

#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "app/models/backend/RootPayload.h"

namespace vitrel::app::api {
class PayloadsRestClient;
}

namespace vitrel::app::services {

class ServiceLink {
public:
    struct Collaborators {
        std::shared_ptr<api::PayloadsRestClient> payloadsClient;
    };

    /// What a pairing code stands for.
    struct CodeLookup {
        /// The pairing the code names; absent when the lookup failed.
        std::optional<models::RootPayload> payload;
        /// The payloads service does not know the code (404): staff mistyped it.
        bool wrongCode = false;
    };

    explicit ServiceLink(Collaborators collaborators);

    /// Looks the code up behind the cancelable progress overlay. Every failure but the unknown
    /// code is shown by the request pipeline (a cancelled overlay shows nothing); none throws.
    QCoro::Task<CodeLookup> lookUpCode(std::string code) const;

private:
    Collaborators m_with;
};

}  // namespace vitrel::app::services
