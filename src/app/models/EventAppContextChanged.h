#pragma once
// Posted whenever the current app context was replaced or something that filters it changed;
// screens that show context data rebuild on it.

#include "support/events/ToolsEventBus.h"

namespace vitrel::app::models {

class EventAppContextChanged : public support::events::Event {};

}  // namespace vitrel::app::models
