#pragma once
// A backend call the user cancelled through the progress overlay; its outcome was dropped.

#include <stdexcept>
#include <string>

namespace vitrel::app::models {

class RequestCancelledError : public std::runtime_error {
public:
    explicit RequestCancelledError(const std::string& operation)
        : std::runtime_error("Cancelled: " + operation) {}
};

}  // namespace vitrel::app::models
