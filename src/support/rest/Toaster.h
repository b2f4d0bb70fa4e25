#pragma once
// Short toasts at the top of the screen (ToolsFlushbar) as non-UI code reaches them.

#include <string>

namespace vitrel::support::rest {

class Toaster {
public:
    virtual ~Toaster() = default;
    virtual void showMessage(const std::string& text) = 0;
    virtual void showError(const std::string& text) = 0;
};

}  // namespace vitrel::support::rest
