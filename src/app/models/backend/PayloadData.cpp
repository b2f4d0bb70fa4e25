#include "app/models/backend/PayloadData.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using support::format::Json;
using namespace support::format;

PayloadData::PayloadData(Connection connection, TerminalInfo terminalInfo)
    : m_connection(std::move(connection)), m_terminalInfo(std::move(terminalInfo)) {}

PayloadData PayloadData::fromJson(const Json& json) {
    constexpr const char* r = "PayloadData";
    const Json& o = recordObject(json, r);
    // Braces: the fields are read in table order, so the first bad key is the one named.
    return PayloadData{Connection::fromJson(requiredObject(o, "connection", r)),
                       TerminalInfo::fromJson(requiredObject(o, "terminal_info", r))};
}

Json PayloadData::toJson() const {
    Json j = Json::object();
    j["connection"] = m_connection.toJson();
    j["terminal_info"] = m_terminalInfo.toJson();
    return j;
}

}  // namespace vitrel::app::models
