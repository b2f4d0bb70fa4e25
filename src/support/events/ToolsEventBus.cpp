/*
 * Delivers events and detaches subscribers. A subscriber's bus pointer doubles as its liveness
 * flag: removal and bus destruction null it, and post() tests it before each call.
 */
#include "support/events/ToolsEventBus.h"

#include <algorithm>

namespace vitrel::support::events {

void EventBusSubscriber::unsubscribe() {
    if (m_bus) m_bus->unsubscribe(this);
}

ToolsEventBus::~ToolsEventBus() {
    for (const auto& sub : m_subscribers) sub->m_bus = nullptr;
}

void ToolsEventBus::post(const Event& event) {
    // The copy shares ownership, so a callback may subscribe or unsubscribe, even itself, without
    // invalidating the loop or destroying the function that is running.
    const auto snapshot = m_subscribers;
    const std::type_index type(typeid(event));
    for (const auto& sub : snapshot) {
        // A subscriber removed by an earlier callback of this delivery is skipped.
        if (sub->m_type == type && sub->m_bus == this) sub->m_callback(event);
    }
}

void ToolsEventBus::unsubscribe(const std::shared_ptr<EventBusSubscriber>& subscriber) {
    unsubscribe(subscriber.get());
}

void ToolsEventBus::unsubscribe(const EventBusSubscriber* subscriber) {
    auto it = std::find_if(m_subscribers.begin(), m_subscribers.end(),
                           [subscriber](const auto& s) { return s.get() == subscriber; });
    if (it != m_subscribers.end()) {
        (*it)->m_bus = nullptr;
        m_subscribers.erase(it);
    }
}

}  // namespace vitrel::support::events
