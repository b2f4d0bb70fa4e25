#pragma once
// The text of a caught error for log lines: what() of a standard exception, a fixed text for
// anything else.

#include <exception>
#include <string>

namespace vitrel::support::logging {

std::string describeException(const std::exception_ptr& error);

}  // namespace vitrel::support::logging
