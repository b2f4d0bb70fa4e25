#pragma once
// One registered error handler of a request, restricted by status code and marked default or not.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/rest/ErrorValue.h"
#include "support/rest/RequestException.h"

namespace vitrel::support::rest {

template <class E>
struct ErrorTypeName {
    static constexpr std::string_view value = "Object";
};
template <>
struct ErrorTypeName<RequestException> {
    static constexpr std::string_view value = "RequestException";
};

template <class E>
struct ErrorExecutor {
    /// The status code the handler is restricted to (API errors only).
    std::optional<int> forCode;
    /// Further selectors; kept for completeness, matching does not consult them.
    std::optional<std::string> forKey;
    std::optional<std::string> forKeyPart;
    std::optional<std::string> forApiData;
    std::optional<std::string> forApiDataPart;
    /// Text the executor provides for display.
    std::optional<std::string> displayText;
    /// Gives the display text for the error; when unset, `displayText`.
    std::function<std::optional<std::string>(const E&)> displayTextProvider;
    /// Default handlers run only when no non-default handler of the list matched.
    bool isDefault = false;
    std::function<void(const E&)> handler;

    std::optional<std::string> callDisplayTextProvider(const E& error) const {
        return displayTextProvider ? displayTextProvider(error) : displayText;
    }

    std::string toString() const {
        auto text = [](const std::optional<std::string>& v) {
            return v ? *v : std::string("null");
        };
        std::string s = "ErrorExecutor<";
        s += ErrorTypeName<E>::value;
        s += "> forCode[" + (forCode ? std::to_string(*forCode) : std::string("null"));
        s += "] forKey[" + text(forKey) + "] forKeyPart[" + text(forKeyPart);
        s += "] forApiData[" + text(forApiData) + "] forApiDataPart[" + text(forApiDataPart) + "] ";
        s += "displayText[" + text(displayText) + "]";
        s += "displayTextProvider[" + std::string(displayTextProvider ? "Closure" : "null");
        s += "] isDefault[" + std::string(isDefault ? "true" : "false");
        s += "] handler[" + std::string(handler ? "Closure" : "null") + "] ";
        return s;
    }
};

}  // namespace vitrel::support::rest
