#pragma once
// Holds the one current app context, announces every replacement with EventAppContextChanged,
// and gives the screens the promotions and carousel images without those whose image failed to
// load.
//
// A failed address is left out at once, but not for good: one network hiccup must not remove a
// picture for the rest of the day. It is tried again 1 min after its first failure, then after
// 2, 4, ... up to 30 min between tries. A try asks the image probe (a download through the
// pictures' cache, set by the composition root); when the picture loads, the address comes back
// and the change is announced, so the carousel and the promotions bar show it again. Without a
// probe the address simply comes back for the screens to try.

#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include <QCoro/QCoroTask>

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/models/AppContext.h"
#include "app/services/link/AppContextReceiver.h"

namespace vitrel::support::events {
class ToolsEventBus;
}

namespace vitrel::app::services {

/// The waits before a failed picture address is tried again; the defaults are the product's
/// values.
struct ImageRetryDelays {
    std::chrono::milliseconds first{60000};
    std::chrono::milliseconds longest{1800000};
};

class ServiceAppContext : public AppContextReceiver {
public:
    /// Loads the picture at the address; true when it loaded.
    using ImageProbe = std::function<QCoro::Task<bool>(std::string url)>;
    using RetryDelays = ImageRetryDelays;

    /// Every change of the current context is posted on `bus` as EventAppContextChanged.
    explicit ServiceAppContext(std::shared_ptr<support::events::ToolsEventBus> bus,
                               RetryDelays retry = {});
    ~ServiceAppContext() override;
    ServiceAppContext(const ServiceAppContext&) = delete;
    ServiceAppContext& operator=(const ServiceAppContext&) = delete;

    void setImageProbe(ImageProbe probe) { m_probe = std::move(probe); }

    /// Makes context the current one and posts one EventAppContextChanged (every call posts,
    /// also for an equal context).
    void setContext(models::AppContext context);
    /// Decodes context as an AppContext and sets it; throws JsonFormatError, leaving the current
    /// context as it was, when it is not one.
    void setContextJson(const support::format::Json& context) override;
    /// Forgets the current context and posts one EventAppContextChanged, so the screens show the
    /// empty state; the failed-image list stays.
    void clear();

    /// Absent until the first context arrives.
    const std::optional<models::AppContext>& context() const { return m_context; }

    /// The promotions of the current order's loyalty without those whose image failed, in the
    /// order sent; empty without a context or an order.
    std::vector<models::Promotion> getPromotions() const;
    /// The current context's carousel images without the failed ones, in the order sent.
    std::vector<std::string> getGreetingPromoImages() const;

    /// Records an image URL that failed to load and schedules its next try; false when it was
    /// already recorded. Posts nothing: the screen that saw the failure decides when to rebuild.
    bool addFailedImage(std::string url);
    bool isImageFailed(std::string_view url) const;
    /// The addresses left out now, in the order they were recorded.
    const std::vector<std::string>& failedImages() const { return m_failedImages; }
    /// The wait before the next try after `failures` failures of one address (1 or more).
    std::chrono::milliseconds retryDelay(int failures) const;

private:
    void tryAgain(const std::string& url);
    QCoro::Task<> probe(std::string url);
    void readmit(const std::string& url, bool loaded);
    void schedule(const std::string& url);

    void postChanged();

    std::shared_ptr<support::events::ToolsEventBus> m_bus;
    RetryDelays m_retry;
    ImageProbe m_probe;
    std::optional<models::AppContext> m_context;
    std::vector<std::string> m_failedImages;
    std::unordered_set<std::string> m_failedLookup;
    /// Failures of each address since it last loaded; a failure after a try waits longer.
    std::unordered_map<std::string, int> m_failures;
    std::unordered_map<std::string, std::unique_ptr<QTimer>> m_retryTimers;
    /// Tells a probe still running that the service is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace vitrel::app::services
