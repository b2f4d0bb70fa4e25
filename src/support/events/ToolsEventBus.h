#pragma once
// Typed publish/subscribe bus through which services tell screens that something changed.
// Delivery is synchronous, in subscription order, to subscribers of the event's exact run-time
// type (a subclass event does not reach subscribers of its base). A subscriber added during a
// delivery first hears the next post; one removed during a delivery is not called any more.
//
// Subscribers hold an EventSubscription (from `listen`) as a member: it ends the subscription
// when the member is destroyed, so the callback never outlives the object it captures.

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

    /// Removes this subscription from its bus; the callback is not called again, not even by a
    /// delivery under way. Safe after the bus is gone.
    void unsubscribe();

private:
    friend class ToolsEventBus;
    ToolsEventBus* m_bus;  // null once unsubscribed or once the bus is destroyed
    std::type_index m_type;
    std::function<void(const Event&)> m_callback;
};

/// Owns one subscription and ends it when destroyed (move-only). Empty when default-built.
class EventSubscription {
public:
    EventSubscription() = default;
    explicit EventSubscription(std::shared_ptr<EventBusSubscriber> subscriber)
        : m_subscriber(std::move(subscriber)) {}
    EventSubscription(EventSubscription&& other) noexcept = default;
    EventSubscription& operator=(EventSubscription&& other) noexcept {
        if (this != &other) {
            reset();
            m_subscriber = std::move(other.m_subscriber);
        }
        return *this;
    }
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;
    ~EventSubscription() { reset(); }

    /// Ends the subscription now.
    void reset() {
        if (m_subscriber) m_subscriber->unsubscribe();
        m_subscriber.reset();
    }
    explicit operator bool() const { return m_subscriber != nullptr; }

private:
    std::shared_ptr<EventBusSubscriber> m_subscriber;
};

class ToolsEventBus {
public:
    ToolsEventBus() = default;
    ToolsEventBus(const ToolsEventBus&) = delete;
    ToolsEventBus& operator=(const ToolsEventBus&) = delete;
    /// Detaches every remaining subscriber, so that a later unsubscribe does nothing.
    ~ToolsEventBus();

    /// Subscribes for as long as the returned handle lives: the form every screen and
    /// view-model uses.
    template <class T>
    [[nodiscard]] EventSubscription listen(std::function<void(const T&)> callback) {
        return EventSubscription(subscribe<T>(std::move(callback)));
    }

    /// Subscribes until unsubscribe is called on the result or on the bus.
    template <class T>
    std::shared_ptr<EventBusSubscriber> subscribe(std::function<void(const T&)> callback) {
        auto sub = std::make_shared<EventBusSubscriber>(
            this, std::type_index(typeid(T)), [callback = std::move(callback)](const Event& e) {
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
