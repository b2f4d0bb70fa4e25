#pragma once
// Receives every printed event of the logger.

namespace vitrel::support::logging {

struct OutputEvent;

class LogOutput {
public:
    virtual ~LogOutput() = default;
    virtual void output(const OutputEvent& event) = 0;
};

}  // namespace vitrel::support::logging
