#pragma once
// Decoding of a record kept as JSON text in the preferences.

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "support/format/Json.h"
#include "support/format/OutsideJson.h"
#include "support/logging/Log.h"

namespace vitrel::app::services {

/// The record stored under `key`, or nothing. Text that is not JSON or not a valid record is
/// logged (without the value, which may hold secrets), removed with `removeKey` and treated as
/// absent, so a damaged store never stops start-up.
template <class Record>
std::optional<Record> decodeStored(const std::optional<std::string>& text, const std::string& key,
                                   const std::function<void()>& removeKey) {
    if (!text) return std::nullopt;
    std::string problem;
    std::optional<support::format::Json> json;
    try {
        json = support::format::parseOutsideJson(*text);
    } catch (const support::format::JsonFormatError&) {
        problem = "not JSON";
    }
    if (json) {
        try {
            return Record::fromJson(*json);
        } catch (const std::exception& e) {
            problem = e.what();
        }
    }
    support::logging::logE("Stored value of [" + key + "] is not readable and is removed", problem);
    removeKey();
    return std::nullopt;
}

}  // namespace vitrel::app::services
