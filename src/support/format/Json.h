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
};

}  // namespace vitrel::support::format
