#pragma once
// Posted on the event bus after the design changed at run time; screens rebuild from it.

#include "support/events/ToolsEventBus.h"

namespace vitrel::app::branding {

class EventDesignUpdate : public support::events::Event {};

}  // namespace vitrel::app::branding
