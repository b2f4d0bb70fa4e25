#pragma once
// What a pairing payload says about the POS side: terminal, terminal group and restaurant.

#include <string>

#include "app/models/backend/IikoRestaurant.h"
#include "app/models/backend/IikoTerminal.h"
#include "app/models/backend/IikoTerminalGroup.h"

namespace vitrel::app::models {

class TerminalInfo : public support::format::JsonSerializableModel {
public:
    TerminalInfo(IikoTerminal terminal, IikoTerminalGroup terminalGroup, IikoRestaurant restaurant);

    /// "terminal", "terminal_group" and "restaurant" are required objects.
    static TerminalInfo fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "TerminalInfo"; }

    const IikoTerminal& terminal() const { return m_terminal; }
    const IikoTerminalGroup& terminalGroup() const { return m_terminalGroup; }
    const IikoRestaurant& restaurant() const { return m_restaurant; }

private:
    IikoTerminal m_terminal;
    IikoTerminalGroup m_terminalGroup;
    IikoRestaurant m_restaurant;
};

}  // namespace vitrel::app::models
