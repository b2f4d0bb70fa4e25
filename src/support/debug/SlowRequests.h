#pragma once
// The two in-memory values of the request slow-down: a piece of text looked for in request URIs
// and a delay in milliseconds. They start empty and 0 at every start of the program; only the
// debug settings (ServiceMirvelDebug::updateSlowRequests) change them, and the HTTP log
// interceptor reads them. One instance lives in the service registry.

#include <cstdint>
#include <string>

namespace vitrel::support::debug {

class SlowRequests {
public:
    /// The URL filter; empty means no request is slowed.
    const std::string& filter() const { return m_filter; }
    /// The delay added to a matching response; 0 means no request is slowed.
    std::int64_t delayMs() const { return m_delayMs; }

    /// Sets both values at once, so a reader never sees a filter without its delay.
    void set(std::string filter, std::int64_t delayMs);
    /// Back to no slow-down: empty filter, delay 0.
    void clear();

private:
    std::string m_filter;
    std::int64_t m_delayMs = 0;
};

}  // namespace vitrel::support::debug
