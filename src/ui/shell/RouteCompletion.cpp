/*
 * Stores a route's close value and queues the resumption of its waiter.
 */
#include "ui/shell/RouteCompletion.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace vitrel::ui::shell {

void RouteCompletion::complete(const QVariant& value) {
    if (m_value) return;
    m_value = value;
    // Without a waiter the stored value is enough: a later co_await does not suspend.
    if (!m_waiter) return;
    auto waiter = std::exchange(m_waiter, {});
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

}  // namespace vitrel::ui::shell
