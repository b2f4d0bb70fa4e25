#pragma once
// Body of a pairing payload: the connection to use and the POS side's description.

#include <string>

#include "app/models/backend/Connection.h"
#include "app/models/backend/TerminalInfo.h"

namespace vitrel::app::models {

class PayloadData : public support::format::JsonSerializableModel {
public:
    PayloadData(Connection connection, TerminalInfo terminalInfo);

    /// "connection" and "terminal_info" are required objects.
    static PayloadData fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "PayloadData"; }

    const Connection& connection() const { return m_connection; }
    const TerminalInfo& terminalInfo() const { return m_terminalInfo; }

private:
    Connection m_connection;
    TerminalInfo m_terminalInfo;
};

}  // namespace vitrel::app::models
