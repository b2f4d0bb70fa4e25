#pragma once
// Where a successful subscription's current context goes: the app-context service decodes it
// and makes it the current context. Looked up in the service registry; without a registration
// the context of a subscription reply is not used.

#include "support/format/Json.h"

namespace vitrel::app::services {

class AppContextReceiver {
public:
    virtual ~AppContextReceiver() = default;
    /// Decodes `context` as the app context and publishes it. Throws JsonFormatError when it is
    /// not one.
    virtual void setContextJson(const support::format::Json& context) = 0;
};

}  // namespace vitrel::app::services
