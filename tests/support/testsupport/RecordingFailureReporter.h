#pragma once
// A failure reporter that keeps what it is given, for registering in the service registry under
// support::rest::FailureReporter.

#include <string>
#include <vector>

#include "support/rest/FailureReporter.h"

namespace vitrel::testsupport {

struct RecordingFailureReporter : support::rest::FailureReporter {
    std::vector<support::rest::RequestFailureReport> failures;
    std::vector<support::rest::ErrorReport> errors;
    std::vector<support::rest::HttpBreadcrumb> breadcrumbs;
    /// Every failure and error report as text, one a line, with the fields that could carry a
    /// credential (message, URL, query, bodies, headers, tags, stack trace): for searches for
    /// leaked secrets. Breadcrumbs are not in it.
    std::string all;

    void reportRequestFailure(const support::rest::RequestFailureReport& report) override;
    void reportError(const support::rest::ErrorReport& report) override;
    void addHttpBreadcrumb(const support::rest::HttpBreadcrumb& breadcrumb) override;
};

}  // namespace vitrel::testsupport
