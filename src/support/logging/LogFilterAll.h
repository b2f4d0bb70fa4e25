#pragma once

#include "support/logging/LogFilter.h"

namespace vitrel::support::logging {

/// The filter of the application's logger: every level of every event passes.
class LogFilterAll final : public LogFilter {
public:
    bool shouldLog(const LogEvent&) const override { return true; }
};

}  // namespace vitrel::support::logging
