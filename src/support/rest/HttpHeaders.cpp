/*
 * Keeps headers in a vector in order of first appearance and compares names without regard to
 * letter case. Both set and add search before they append, so a name occurs at most once and a
 * lookup can stop at the first match.
 */
#include "support/rest/HttpHeaders.h"

#include <algorithm>
#include <cctype>

namespace vitrel::support::rest {

// Goes through add, so repeated names are merged: {"A", "1"} and {"a", "2"} become one entry "A"
// with "1, 2".
HttpHeaders::HttpHeaders(std::initializer_list<Entry> entries) {
    for (const auto& [name, value] : entries) add(name, value);
}

bool HttpHeaders::sameName(std::string_view a, std::string_view b) {
    // The sizes must be compared first, since this form of std::equal reads as many characters
    // from b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               // The lambda takes unsigned char because std::tolower is undefined for negative
               // char values.
               return std::tolower(x) == std::tolower(y);
           });
}

void HttpHeaders::set(std::string name, std::string value) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const Entry& e) { return sameName(e.first, name); });
    if (it == m_entries.end()) {
        m_entries.emplace_back(std::move(name), std::move(value));
        return;
    }
    // Only the value changes; the name keeps the spelling it was first stored with.
    it->second = std::move(value);
    // A later duplicate would shadow nothing but would still be sent: drop it.
    m_entries.erase(std::remove_if(std::next(it), m_entries.end(),
                                   [&](const Entry& e) { return sameName(e.first, it->first); }),
                    m_entries.end());
}

void HttpHeaders::add(std::string name, std::string value) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const Entry& e) { return sameName(e.first, name); });
    if (it == m_entries.end())
        m_entries.emplace_back(std::move(name), std::move(value));
    else
        it->second += ", " + value;
}

void HttpHeaders::remove(std::string_view name) {
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const Entry& e) { return sameName(e.first, name); }),
                    m_entries.end());
}

// Gives a copy that stays valid when the list changes. A header with an empty value yields an
// empty string, not nullopt.
std::optional<std::string> HttpHeaders::get(std::string_view name) const {
    for (const auto& [n, v] : m_entries)
        if (sameName(n, name)) return v;
    return std::nullopt;
}

format::Json HttpHeaders::toJson() const {
    format::Json out = format::Json::object();
    for (const auto& [name, value] : m_entries) out[name] = value;
    return out;
}

std::string HttpHeaders::toText() const {
    std::string out;
    for (const auto& [name, value] : m_entries) {
        if (!out.empty()) out += "; ";
        out += name;
        out += ": ";
        // Qt joins repeated headers such as Set-Cookie with line breaks.
        std::string joined;
        // Dropping '\r' and replacing '\n' keeps each header on one line: "a=1\r\nb=2" becomes
        // "a=1, b=2".
        for (char c : value) {
            if (c == '\n')
                joined += ", ";
            else if (c != '\r')
                joined += c;
        }
        out += joined;
    }
    return out;
}

}  // namespace vitrel::support::rest
