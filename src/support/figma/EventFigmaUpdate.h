#pragma once
// Posted on the event bus when the design mock-up overlay's loading state, image or switch
// changed; the overlay redraws from ToolsFigma.

#include "support/events/ToolsEventBus.h"

namespace vitrel::support::figma {

class EventFigmaUpdate : public events::Event {};

}  // namespace vitrel::support::figma
