#pragma once
// A step the program took before an error (a route change, a request), sent with later reports.

#include <string>

namespace vitrel::support::reporting {

struct Breadcrumb {
    std::string timestamp;  ///< RFC 3339, UTC
    std::string category;
    std::string message;
};

}  // namespace vitrel::support::reporting
