#pragma once
// The blocking progress overlay as non-UI code reaches it (ToolsProgressIndicator). Several
// requests share one overlay; each holds the key it was given.

#include <cstdint>
#include <functional>

namespace vitrel::support::rest {

using ProgressKey = std::uint64_t;

class ProgressHost {
public:
    virtual ~ProgressHost() = default;
    /// Adds a pending overlay request and gives its key. `onCancel` runs when the user cancels
    /// it (only when `isCancelable`); it may run after the requester is gone, so requesters
    /// guard it.
    virtual ProgressKey show(bool isCancelable, std::function<void()> onCancel) = 0;
    /// Removes the request with that key (the overlay goes a little later); not awaited.
    virtual void hide(ProgressKey key) = 0;
};

}  // namespace vitrel::support::rest
