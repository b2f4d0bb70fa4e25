/*
 * Replaces the current context, announces it, and filters failed pictures out of the lists read
 * from it. A failed address sits in a set for lookups and in a vector for its order, and both must
 * change together. Each failure arms a single-shot timer for its address; when it fires, the
 * address is readmitted directly or probed, and a failed probe arms the timer again.
 */
#include "app/services/intake/ServiceAppContext.h"

#include <algorithm>

#include "app/models/EventAppContextChanged.h"
#include "support/events/ToolsEventBus.h"
#include "support/logging/Log.h"

namespace vitrel::app::services {

using models::AppContext;

void ServiceAppContext::setContext(AppContext context) {
    m_context = std::move(context);
    postChanged();
}

void ServiceAppContext::setContextJson(const support::format::Json& context) {
    setContext(AppContext::fromJson(context));
}

void ServiceAppContext::clear() {
    m_context.reset();
    // The screens drop the previous guest's order (behind the connect dialog after an unlink).
    postChanged();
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

ServiceAppContext::ServiceAppContext(std::shared_ptr<support::events::ToolsEventBus> bus,
                                     RetryDelays retry)
    : m_bus(std::move(bus)), m_retry(retry) {}

void ServiceAppContext::postChanged() {
    m_bus->post(models::EventAppContextChanged());
}

// Running probes hold their own copy of this flag and check it before they touch the service
// again.
ServiceAppContext::~ServiceAppContext() {
    *m_alive = false;
}

bool ServiceAppContext::addFailedImage(std::string url) {
    if (!m_failedLookup.insert(url).second) return false;
    m_failedImages.push_back(url);
    ++m_failures[url];
    schedule(url);
    return true;
}

// Doubles the first wait once per further failure: with the defaults, 5 failures give 16 min, and
// 6 would give 32, which is cut to 30. The loop ends at the limit, so a high count cannot overflow
// the delay.
std::chrono::milliseconds ServiceAppContext::retryDelay(int failures) const {
    std::chrono::milliseconds delay = m_retry.first;
    for (int i = 1; i < failures && delay < m_retry.longest; ++i) delay *= 2;
    return std::min(delay, std::max(m_retry.first, m_retry.longest));
}

void ServiceAppContext::schedule(const std::string& url) {
    auto& timer = m_retryTimers[url];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(),
                         [this, url] { tryAgain(url); });
    }
    timer->start(retryDelay(m_failures[url]));
}

void ServiceAppContext::tryAgain(const std::string& url) {
    if (!m_failedLookup.count(url)) return;
    if (!m_probe) {
        // Nobody can load it here: the screens try, and report it again when it still fails.
        readmit(url, false);
        return;
    }
    probe(url);
}

QCoro::Task<> ServiceAppContext::probe(std::string url) {
    const std::shared_ptr<bool> alive = m_alive;
    // A copy in the coroutine's frame, because the member goes away if the service is destroyed
    // during the wait.
    const ImageProbe probe = m_probe;
    bool loaded = false;
    try {
        loaded = co_await probe(url);
    } catch (const std::exception& e) {
        support::logging::logD("Picture still fails: " + url + " (" + e.what() + ")");
    }
    if (!*alive || !m_failedLookup.count(url)) co_return;
    if (!loaded) {
        ++m_failures[url];
        schedule(url);
        co_return;
    }
    readmit(url, true);
}

void ServiceAppContext::readmit(const std::string& url, bool loaded) {
    m_failedLookup.erase(url);
    std::erase(m_failedImages, url);
    // Without a proven load the failure count and the timer stay, so the next report of this
    // address waits longer.
    if (loaded) {
        m_failures.erase(url);
        if (auto it = m_retryTimers.find(url); it != m_retryTimers.end()) {
            // A probe that finishes without suspending gets here inside this timer's own timeout
            // signal, so the timer must outlive the call.
            it->second.release()->deleteLater();
            m_retryTimers.erase(it);
        }
    }
    support::logging::logI("Picture back in the lists: " + url);
    postChanged();
}

bool ServiceAppContext::isImageFailed(std::string_view url) const {
    return m_failedLookup.count(std::string(url)) != 0;
}

}  // namespace vitrel::app::services
