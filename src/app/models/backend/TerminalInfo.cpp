/*
 * Joins three records into one JSON object, each under its own key and converted by its own class.
 * Reading builds all three before the TerminalInfo itself, so a failure in one of them leaves no
 * partly filled value.
 */
#include "app/models/backend/TerminalInfo.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using support::format::Json;
using namespace support::format;

TerminalInfo::TerminalInfo(IikoTerminal terminal, IikoTerminalGroup terminalGroup,
                           IikoRestaurant restaurant)
    : m_terminal(std::move(terminal)),
      m_terminalGroup(std::move(terminalGroup)),
      m_restaurant(std::move(restaurant)) {}

TerminalInfo TerminalInfo::fromJson(const Json& json) {
    constexpr const char* r = "TerminalInfo";
    const Json& o = recordObject(json, r);
    // Braces: the fields are read in table order, so the first bad key is the one named.
    return TerminalInfo{IikoTerminal::fromJson(requiredObject(o, "terminal", r)),
                        IikoTerminalGroup::fromJson(requiredObject(o, "terminal_group", r)),
                        IikoRestaurant::fromJson(requiredObject(o, "restaurant", r))};
}

Json TerminalInfo::toJson() const {
    Json j = Json::object();
    // No part is optional, so the three keys are written without a test and fromJson finds each of
    // them again.
    j["terminal"] = m_terminal.toJson();
    j["terminal_group"] = m_terminalGroup.toJson();
    j["restaurant"] = m_restaurant.toJson();
    return j;
}

}  // namespace vitrel::app::models
