/*
 * Drives an endless carousel of greeting pictures: it keeps the picture list, the page position
 * and the advance timer, and leaves the movement itself to the receiver of its advance signal.
 * Each tick turns the position into an optional jump and a page to animate to; positions reported
 * through setPosition() update the current index and restart the timer when the page changes.
 * Pages may run past the last picture and are folded onto the list by a modulo. The list is read
 * again on context changes and when a picture is newly marked as failed.
 */
#include "ui/idle/WidgetIdleModel.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <utility>

#include "app/models/EventAppContextChanged.h"
#include "app/services/intake/ServiceAppContext.h"
#include "support/debug/DebugPayload.h"
#include "support/logging/Log.h"
#include "support/registry/ServiceRegistry.h"
#include "support/rest/Masking.h"
#include "ui/debug/DebugPayloadHandle.h"
#include "ui/shell/PictureImageProvider.h"

namespace vitrel::ui::idle {

using support::registry::ServiceRegistry;

namespace {

// The % operator keeps the sign of its left operand: -1 % 5 is -1, and adding the count gives 4,
// the last index. The count must be above zero, which both callers check first.
int floorMod(long long value, int count) {
    const long long r = value % count;
    return int(r < 0 ? r + count : r);
}

std::shared_ptr<app::services::ServiceAppContext> contexts() {
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<app::services::ServiceAppContext>()) return nullptr;
    return registry.get<app::services::ServiceAppContext>();
}

}  // namespace

int IdlePaging::indexAt(qreal position, int count) {
    if (count <= 0 || !std::isfinite(position)) return 0;
    const qreal whole = std::floor(position);
    long long index = static_cast<long long>(whole);
    // Exactly half way stays on the lower page: 2.5 gives 2 and 2.6 gives 3, which with three
    // pictures folds to index 0.
    if (position - whole > 0.5) ++index;
    return floorMod(index, count);
}

IdlePaging::Step IdlePaging::step(qreal position, int count) {
    Step s;
    if (count <= 0) return s;
    long long page =
        std::isfinite(position) && position > 0 ? static_cast<long long>(std::trunc(position)) : 0;
    // With four pictures, page 4 is not folded and animates on to 5. Page 5 folds to 1, so the
    // step jumps to 1 and animates to 2; pages 5 and 1 have the same index, so the jump does not
    // change the picture.
    if (page > count) {
        page = floorMod(page, count);
        s.jumpTo = int(page);
    }
    s.animateTo = int(page + 1);
    return s;
}

SlideIndicator::Kind SlideIndicator::kindFor(int count) {
    // A single picture needs no indicator; two to five get dots, six or more the text.
    if (count <= 1) return Kind::None;
    if (count <= 5) return Kind::Dots;
    return Kind::Text;
}

QString SlideIndicator::label(int current, int count) {
    // The index counts from zero, so index 0 of 6 reads "1 / 6".
    return QString::number(current + 1) + QStringLiteral(" / ") + QString::number(count);
}

WidgetIdleModel::WidgetIdleModel(QObject* parent) : QObject(parent), m_timer(new QTimer(this)) {
    m_timer->setInterval(kAdvanceInterval);
    connect(m_timer, &QTimer::timeout, this, &WidgetIdleModel::onTick);
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<support::events::ToolsEventBus>()) {
        m_contextSubscription =
            registry.get<support::events::ToolsEventBus>()
                ->listen<app::models::EventAppContextChanged>(
                    [this](const app::models::EventAppContextChanged&) { refresh(); });
    }
    refresh();
    // Started even when there are no pictures yet; onTick() does nothing until the list has some.
    startAutoScroll();
}

WidgetIdleModel::~WidgetIdleModel() {
    m_timer->stop();
}

void WidgetIdleModel::refresh() {
    QStringList next;
    if (auto service = contexts())
        for (const auto& url : service->getGreetingPromoImages())
            next << QString::fromStdString(url);
    // An unchanged list ends here, so repeated context events neither notify QML nor preload the
    // pictures again.
    if (next == m_images) return;
    // The page position is kept; the index follows the new count at the next movement.
    m_images = next;
    Q_EMIT imagesChanged();
    precache();
}

void WidgetIdleModel::precache() {
    // Into the picture cache; a failure is reported by the picture itself.
    for (const auto& image : std::as_const(m_images))
        shell::PictureFetches::instance().preload(image);
}

QString WidgetIdleModel::indicatorKind() const {
    switch (SlideIndicator::kindFor(count())) {
        case SlideIndicator::Kind::Dots:
            return QStringLiteral("dots");
        case SlideIndicator::Kind::Text:
            return QStringLiteral("text");
        case SlideIndicator::Kind::None:
            break;
    }
    return QStringLiteral("none");
}

int WidgetIdleModel::advanceInterval() const {
    return m_timer->interval();
}

void WidgetIdleModel::setAdvanceInterval(int ms) {
    // The interval already in use is ignored too, so setting it again does not restart the
    // countdown.
    if (ms <= 0 || ms == m_timer->interval()) return;
    m_timer->setInterval(ms);
    startAutoScroll();
    Q_EMIT advanceIntervalChanged();
}

bool WidgetIdleModel::isAdvanceActive() const {
    return m_timer->isActive();
}

void WidgetIdleModel::startAutoScroll() {
    // Starting a running timer begins its interval anew, which is how a page change gets its full
    // showing time.
    m_timer->start();
}

void WidgetIdleModel::setPosition(qreal position) {
    if (!std::isfinite(position)) return;
    m_position = position;
    // The page is not folded onto the list, so moving from the last picture on to the first also
    // counts as a page change and restarts the timer. Small movements around the same page leave
    // it running.
    const int page = int(std::lround(position));
    if (page != m_page) {
        m_page = page;
        startAutoScroll();
    }
    const int index = IdlePaging::indexAt(position, count());
    // The index can stay the same while the page changes: with one picture every page has index 0.
    if (index == m_currentIndex) return;
    m_currentIndex = index;
    Q_EMIT currentIndexChanged();
}

void WidgetIdleModel::onTick() {
    if (m_images.isEmpty()) return;
    const auto s = IdlePaging::step(m_position, count());
    // Stored before the signal goes out, so the kept position already matches the page the
    // animation is to start from.
    if (s.jumpTo >= 0) m_position = s.jumpTo;
    Q_EMIT advance(s.jumpTo, s.animateTo);
}

void WidgetIdleModel::reportFailure(const QString& url, const QString& source, const QString& error,
                                    bool deferred) {
    // The picture provider knows why the fetch failed; a picture that arrived but could not be
    // decoded has no such record.
    const QString reason = shell::PictureFetches::instance().lastError(url);
    support::logging::logE(source.toStdString() + support::rest::Masking::uri(QUrl(url)),
                           (reason.isEmpty() ? error : reason).toStdString());
    auto service = contexts();
    // Only a picture the service newly accepts as failed leads to a new read of the list; a false
    // result ends here, after the log line.
    if (!service || !service->addFailedImage(url.toStdString())) return;
    if (!deferred) {
        refresh();
        return;
    }
    // A refresh can replace the list and emit imagesChanged while the caller is still running. The
    // deferred form waits for the event loop, so the caller has returned by then.
    QTimer::singleShot(0, this, [self = QPointer<WidgetIdleModel>(this)] {
        if (self) self->refresh();
    });
}

debug::DebugPayloadHandle* WidgetIdleModel::debugPayload() const {
    // What the carousel draws from, for staff: the pictures it pages through, the one in the
    // middle, the addresses the context sent and those of them that failed, with the reason.
    // Addresses are masked as in the log (a query may carry a key).
    auto masked = [](const QString& url) { return support::rest::Masking::uri(QUrl(url)); };
    support::debug::DebugPayload payload("WidgetIdleState");
    support::format::Json shown = support::format::Json::array();
    for (const auto& url : m_images) shown.push_back(masked(url));
    support::format::Json sent = support::format::Json::array();
    support::format::Json failed = support::format::Json::object();
    // Without a service or a context both lists stay empty, while the pictures in use are still
    // reported.
    if (auto service = contexts(); service && service->context()) {
        for (const auto& url : service->context()->greetingPromoImages()) {
            const QString address = QString::fromStdString(url);
            sent.push_back(masked(address));
            if (!service->isImageFailed(url)) continue;
            const QString reason = shell::PictureFetches::instance().lastError(address);
            // Keyed by the masked address, so addresses that look the same once masked share one
            // entry, and the last reason stays.
            failed[masked(address)] =
                reason.isEmpty() ? std::string("did not load") : reason.toStdString();
        }
    }
    payload.put("images", shown);
    payload.put("currentIndex", m_currentIndex);
    payload.put("failedImages", failed);
    payload.put("greetingPromoImages", sent);
    return new debug::DebugPayloadHandle(std::move(payload));
}

}  // namespace vitrel::ui::idle
