/*
 * Packs a double and its source text into one tagged binary value, the double's raw bytes first
 * and the text after them.
 */
#include "support/format/ExactNumber.h"

#include <cstring>

namespace vitrel::support::format {

Json ExactNumber::make(double value, std::string_view text) {
    Json::binary_t::container_type bytes(sizeof(double) + text.size());
    std::memcpy(bytes.data(), &value, sizeof(double));
    std::memcpy(bytes.data() + sizeof(double), text.data(), text.size());
    return Json::binary(std::move(bytes), kSubtype);
}

std::string_view ExactNumber::text(const Json& value) {
    const auto& bytes = value.get_binary();
    return {reinterpret_cast<const char*>(bytes.data()) + sizeof(double),
            bytes.size() - sizeof(double)};
}

double ExactNumber::value(const Json& value) {
    double result = 0;
    // Copied rather than cast, because the byte buffer is not a double object.
    std::memcpy(&result, value.get_binary().data(), sizeof(double));
    return result;
}

}  // namespace vitrel::support::format
