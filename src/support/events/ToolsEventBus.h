#pragma once
// Typed publish/subscribe bus through which services tell screens that something changed.
// Delivery is synchronous, in subscription order, to subscribers of the event's exact run-time
// type (a subclass event does not reach subscribers of its base).

#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

namespace vitrel::support::events {

/// Base of every event type carried on the bus.
class Event {
public:
    virtual ~Event() = default;
};

class ToolsEventBus;

/// One subscription: an event type, its bus and the callback.
class EventBusSubscriber : public std::enable_shared_from_this<EventBusSubscriber> {
public:
    EventBusSubscriber(ToolsEventBus* bus, std::type_index type,
                       std::function<void(const Event&)> callback)
        : m_bus(bus), m_type(type), m_callback(std::move(callback)) {}

    /// Removes this subscription from its bus.
    void unsubscribe();

private:
    friend class ToolsEventBus;
    ToolsEventBus* m_bus;
    std::type_index m_type;
    std::function<void(const Event&)> m_callback;
};

class ToolsEventBus {
public:
    template <class T>
    std::shared_ptr<EventBusSubscriber> subscribe(std::function<void(const T&)> callback) {
        auto sub = std::make_shared<EventBusSubscriber>(
            this, std::type_index(typeid(T)),
            [callback = std::move(callback)](const Event& e) {
                callback(static_cast<const T&>(e));
            });
        m_subscribers.push_back(sub);
        return sub;
    }

    /// Calls every subscriber of the event's exact type, over a snapshot of the list. A callback's
    /// exception reaches the caller and stops delivery to later subscribers.
    void post(const Event& event);

    /// Removes the first entry equal to the subscriber; nothing when it is not listed.
    void unsubscribe(const std::shared_ptr<EventBusSubscriber>& subscriber);
    void unsubscribe(const EventBusSubscriber* subscriber);

    std::size_t subscriberCount() const { return m_subscribers.size(); }

private:
    std::vector<std::shared_ptr<EventBusSubscriber>> m_subscribers;
};

}  // namespace vitrel::support::events
