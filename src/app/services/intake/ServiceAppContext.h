#pragma once
// Holds the one current app context, announces every replacement with EventAppContextChanged,
// and gives the screens the promotions and carousel images without those whose image failed to
// load. The failed-image list only grows, for the life of the process.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/models/AppContext.h"
#include "app/services/link/AppContextReceiver.h"

namespace vitrel::app::services {

class ServiceAppContext : public AppContextReceiver {
public:
    /// Makes context the current one and posts one EventAppContextChanged (every call posts,
    /// also for an equal context).
    void setContext(models::AppContext context);
    /// Decodes context as an AppContext and sets it; throws JsonFormatError, leaving the current
    /// context as it was, when it is not one.
    void setContextJson(const support::format::Json& context) override;
    /// Forgets the current context without posting; the failed-image list stays.
    void clear();

    /// Absent until the first context arrives.
    const std::optional<models::AppContext>& context() const { return m_context; }

    /// The promotions of the current order's loyalty without those whose image failed, in the
    /// order sent; empty without a context or an order.
    std::vector<models::Promotion> getPromotions() const;
    /// The current context's carousel images without the failed ones, in the order sent.
    std::vector<std::string> getGreetingPromoImages() const;

    /// Records an image URL that failed to load; false when it was already recorded. Posts
    /// nothing: the screen that saw the failure decides when to rebuild.
    bool addFailedImage(std::string url);
    bool isImageFailed(std::string_view url) const;
    /// In the order they were recorded.
    const std::vector<std::string>& failedImages() const { return m_failedImages; }

private:
    std::optional<models::AppContext> m_context;
    std::vector<std::string> m_failedImages;
    std::unordered_set<std::string> m_failedLookup;
};

}  // namespace vitrel::app::services
