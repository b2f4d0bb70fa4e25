#pragma once
// JSON value type of every record: keeps key order and tells integers from reals.

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace vitrel::support::format {

using Json = nlohmann::ordered_json;

/// A JSON value that does not have the shape a reader expects (wrong type, bad text).
class JsonFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    /// An error at a place inside the document: what() reads "<path>: <reason>".
    JsonFormatError(const std::string& path, const std::string& reason)
        : std::runtime_error(path.empty() ? reason : path + ": " + reason),
          m_path(path),
          m_reason(reason) {}

    /// Where the error is, as "order.orderItems[2].price"; empty when unknown.
    const std::string& path() const { return m_path; }
    /// The message without the path.
    std::string reason() const { return m_path.empty() ? std::string(what()) : m_reason; }

private:
    std::string m_path;
    std::string m_reason;
};

/// The JSON text of a value. Never throws on text that is not valid UTF-8: such bytes are written
/// as U+FFFD, so log lines and diagnostics built from records cannot fail.
inline std::string dumpJson(const Json& value, int indent = -1) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace vitrel::support::format
