#pragma once
// Keeps a view-model in step with the current order context: on every context change and every
// design update (texts and cases depend on the brand) it calls one refresh function with the
// current context. Owned by the view-model as a member, declared after everything the refresh
// reads, so the subscriptions end before those members go.

#include <functional>

#include "support/events/ToolsEventBus.h"

namespace vitrel::app::models {
class AppContext;
}

namespace vitrel::ui::shell {

class ContextFollower {
public:
    /// Gets the current context; null when there is none (or no context service, as in tests).
    using Refresh = std::function<void(const app::models::AppContext* context)>;

    /// Subscribes when an event bus is registered; calls nothing yet.
    explicit ContextFollower(Refresh callback);
    // The subscriptions call back into this object: it stays where it was made.
    ContextFollower(const ContextFollower&) = delete;
    ContextFollower& operator=(const ContextFollower&) = delete;

    /// Calls the refresh function with the current context now.
    void refresh() const;

    /// The current context, or null.
    static const app::models::AppContext* current();

private:
    Refresh m_refresh;
    support::events::EventSubscription m_contextSubscription;
    support::events::EventSubscription m_designSubscription;
};

}  // namespace vitrel::ui::shell
