/*
 * Relays the link health service's change signal to QML and builds the text that describes the
 * current faults. Nothing is cached: both the flag and the text query the service on each call,
 * and a missing service reads as a link that is up.
 */
#include "ui/shell/LinkStatus.h"

#include <QDate>
#include <QDateTime>

#include "app/branding/text/Translate.h"
#include "app/services/health/ServiceLinkHealth.h"
#include "support/registry/ServiceRegistry.h"

namespace vitrel::ui::shell {

using app::services::LinkPart;
using app::services::ServiceLinkHealth;
using support::registry::ServiceRegistry;

namespace {

std::shared_ptr<ServiceLinkHealth> service() {
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<ServiceLinkHealth>()) return nullptr;
    return registry.get<ServiceLinkHealth>();
}

// The brand's text for the key from the translation table, else the built-in one.
QString text(const char* key, const char* fallback) {
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<app::branding::Translate>()) {
        // An empty translation counts as missing, so the built-in text is used for it too.
        if (auto found = registry.get<app::branding::Translate>()->getTranslate(key);
            found && !found->empty())
            return QString::fromStdString(*found);
    }
    return QString::fromUtf8(fallback);
}

// Local time, with the date added unless it is today: a fault from 23:50 read at 00:10 shows
// yesterday's date as well.
QString timeText(std::chrono::system_clock::time_point time) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch());
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms.count());
    return at.date() == QDate::currentDate() ? at.toString(QStringLiteral("HH:mm:ss"))
                                             : at.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

}  // namespace

LinkStatus::LinkStatus(QObject* parent) : QObject(parent) {
    if (auto health = service()) {
        // Connected before start(), so a change signalled while the service starts is not missed.
        connect(health.get(), &ServiceLinkHealth::downChanged, this, &LinkStatus::downChanged);
        health->start();
    }
}

bool LinkStatus::isDown() const {
    const auto health = service();
    return health && health->isDown();
}

QString LinkStatus::statusText() {
    const auto health = service();
    if (!health || !health->isDown()) return {};
    QStringList lines{text("linkDownTitle", "Нет связи с кассой")};
    for (const auto& fault : health->health().faults()) {
        QString line;
        // There is no default case: a new LinkPart needs its own text here, or its line stays
        // empty.
        switch (fault.part) {
            case LinkPart::Backend:
                line = text("linkDownBackend", "Сервер не отвечает с %s");
                break;
            case LinkPart::Broker:
                line = text("linkDownBroker", "Нет соединения с брокером сообщений с %s");
                break;
            case LinkPart::Subscription:
                line = text("linkDownSubscription", "Подписка на заказы кассы не действует с %s");
                break;
        }
        // The placeholder is replaced as plain text, not by a printf call, so a translation
        // without %s is harmless and just shows no time.
        lines << line.replace(QStringLiteral("%s"), timeText(fault.since));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace vitrel::ui::shell
