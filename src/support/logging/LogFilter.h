#pragma once
// Decides which events the logger prints.

namespace vitrel::support::logging {

struct LogEvent;

class LogFilter {
public:
    virtual ~LogFilter() = default;
    virtual bool shouldLog(const LogEvent& event) const = 0;
};

}  // namespace vitrel::support::logging
