#pragma once
// An ordered list of HTTP headers with case-insensitive lookup.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/format/Json.h"

namespace vitrel::support::rest {

class HttpHeaders {
public:
    using Entry = std::pair<std::string, std::string>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Entry> entries);

    /// Replaces the value of a header of that name (keeping its place) or appends it.
    void set(std::string name, std::string value);
    /// Appends a header; a header of the same name gets the value added after ", ".
    void add(std::string name, std::string value);
    void remove(std::string_view name);

    std::optional<std::string> get(std::string_view name) const;
    bool contains(std::string_view name) const { return get(name).has_value(); }

    const std::vector<Entry>& entries() const { return m_entries; }
    bool empty() const { return m_entries.empty(); }

    /// The headers as a JSON object of name to value, in order.
    format::Json toJson() const;
    /// "name: value; name: value" (a value made of several lines is joined with ", ").
    std::string toText() const;

    bool operator==(const HttpHeaders& other) const = default;

    static bool sameName(std::string_view a, std::string_view b);

private:
    std::vector<Entry> m_entries;
};

}  // namespace vitrel::support::rest
