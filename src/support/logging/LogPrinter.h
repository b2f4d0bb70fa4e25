#pragma once
// Turns an event into the lines the outputs receive.

#include <string>
#include <vector>

namespace vitrel::support::logging {

struct LogEvent;

class LogPrinter {
public:
    virtual ~LogPrinter() = default;
    virtual std::vector<std::string> print(const LogEvent& event) = 0;
};

}  // namespace vitrel::support::logging
