#pragma once
// Posted when the background colour of a dish picture has just been taken from the picture.

#include <string>

#include "support/events/ToolsEventBus.h"

namespace vitrel::app::services {

class EventDishImageLoaded : public support::events::Event {
public:
    explicit EventDishImageLoaded(std::string url) : url(std::move(url)) {}
    std::string url;
};

}  // namespace vitrel::app::services
