#pragma once
// Reports failed HTTP calls to the error-reporting service. As an interceptor it reports every
// error and passes it on unchanged; `report` is the same without the chain. Reporting never
// changes the outcome of a call and never waits.

#include <cstddef>

#include "support/rest/FailureReporter.h"
#include "support/rest/Interceptor.h"

namespace vitrel::support::rest {

/// Which bodies go into a report.
enum class BodyPolicy { Never, Small, Medium, Always };

class FailedRequestInterceptor : public Interceptor {
public:
    static constexpr std::size_t kSmallLimit = 4000;
    static constexpr std::size_t kMediumLimit = 10000;

    FailedRequestInterceptor(BodyPolicy requestBodies, BodyPolicy responseBodies);

    QCoro::Task<ErrorStep> onError(HttpError error) override;

    /// Reports the error: an answer with an error status as a request failure, anything else
    /// as an error without stack trace.
    void report(const HttpError& error) const;

    /// The report of an error that carries an answer (exposed for tests).
    RequestFailureReport buildReport(const HttpError& error) const;
    /// Whether a body of that text passes the policy (length in characters).
    static bool allows(BodyPolicy policy, const std::string& text);

private:
    BodyPolicy m_requestBodies;
    BodyPolicy m_responseBodies;
};

}  // namespace vitrel::support::rest
