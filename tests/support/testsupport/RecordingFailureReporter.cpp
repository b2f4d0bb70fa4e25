/*
 * Keeps each report twice, as the structure and as a line of text, so a test can check single
 * fields or search everything at once.
 */
#include "testsupport/RecordingFailureReporter.h"

namespace vitrel::testsupport {

void RecordingFailureReporter::reportRequestFailure(const support::rest::RequestFailureReport& r) {
    failures.push_back(r);
    // An absent field leaves its place empty: without a query string the line has "url||body".
    // Headers follow as "|name:value" and tags as "|name=value".
    all += r.message + "|" + r.mechanismDescription + "|" + r.url + "|" +
           r.queryString.value_or("") + "|" + r.requestBody.value_or("") + "|" +
           r.responseBody.value_or("");
    for (const auto& [name, value] : r.headers)
        all.append("|").append(name).append(":").append(value);
    for (const auto& [name, value] : r.tags) all.append("|").append(name).append("=").append(value);
    all += "|" + r.stackTrace.value_or("") + "\n";
}

void RecordingFailureReporter::reportError(const support::rest::ErrorReport& r) {
    errors.push_back(r);
    all += r.type + "|" + r.message + "|" + r.stackTrace.value_or("") + "\n";
}

void RecordingFailureReporter::addHttpBreadcrumb(const support::rest::HttpBreadcrumb& breadcrumb) {
    breadcrumbs.push_back(breadcrumb);
}

}  // namespace vitrel::testsupport
