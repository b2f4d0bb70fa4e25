#pragma once
// Base of the JSON data records: text form and equality both come from the record's JSON text,
// so the key order of a writer is part of a record's identity.

#include <string>

#include "support/format/Json.h"

namespace vitrel::support::format {

class JsonSerializableModel {
public:
    virtual ~JsonSerializableModel() = default;

    /// The record written as JSON, keys in the documented order.
    virtual Json toJson() const = 0;
    /// The record's type name, used by the text form.
    virtual std::string typeName() const = 0;

    /// "<TypeName>: <json text>".
    std::string toString() const { return typeName() + ": " + dumpJson(toJson()); }

    /// Equal when both JSON texts are identical.
    bool operator==(const JsonSerializableModel& other) const {
        return dumpJson(toJson()) == dumpJson(other.toJson());
    }

    /// Agrees with operator==.
    std::size_t hash() const { return std::hash<std::string>{}(dumpJson(toJson())); }

protected:
    JsonSerializableModel() = default;
    JsonSerializableModel(const JsonSerializableModel&) = default;
    JsonSerializableModel& operator=(const JsonSerializableModel&) = default;
};

}  // namespace vitrel::support::format
