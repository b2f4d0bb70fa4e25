#include "app/services/intake/ServiceAppContext.h"

#include "app/models/EventAppContextChanged.h"
#include "support/events/ToolsEventBus.h"
#include "support/registry/ServiceRegistry.h"

namespace vitrel::app::services {

using models::AppContext;
using support::registry::ServiceRegistry;

void ServiceAppContext::setContext(AppContext context) {
    m_context = std::move(context);
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<support::events::ToolsEventBus>()) {
        registry.get<support::events::ToolsEventBus>()->post(models::EventAppContextChanged());
    }
}

void ServiceAppContext::setContextJson(const support::format::Json& context) {
    setContext(AppContext::fromJson(context));
}

void ServiceAppContext::clear() {
    m_context.reset();
}

std::vector<models::Promotion> ServiceAppContext::getPromotions() const {
    std::vector<models::Promotion> out;
    if (!m_context || !m_context->order()) return out;
    for (const auto& promotion : m_context->order()->loyalty().promotions()) {
        if (!isImageFailed(promotion.imageUrl())) out.push_back(promotion);
    }
    return out;
}

std::vector<std::string> ServiceAppContext::getGreetingPromoImages() const {
    std::vector<std::string> out;
    if (!m_context) return out;
    for (const auto& url : m_context->greetingPromoImages()) {
        if (!isImageFailed(url)) out.push_back(url);
    }
    return out;
}

bool ServiceAppContext::addFailedImage(std::string url) {
    if (!m_failedLookup.insert(url).second) return false;
    m_failedImages.push_back(std::move(url));
    return true;
}

bool ServiceAppContext::isImageFailed(std::string_view url) const {
    return m_failedLookup.count(std::string(url)) != 0;
}

}  // namespace vitrel::app::services
