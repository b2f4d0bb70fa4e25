/*
 * Holds the permitted addresses as an immutable set behind an atomic shared pointer. Adding one
 * copies the set, extends the copy and publishes it, so a reader on another thread sees the old
 * set or the new one, never a partial one.
 */
#include "ui/shell/EngineAddresses.h"

#include <QSet>
#include <QString>
#include <atomic>
#include <memory>

namespace vitrel::ui::shell {

namespace {

using Addresses = QSet<QString>;

std::atomic<std::shared_ptr<const Addresses>>& current() {
    static std::atomic<std::shared_ptr<const Addresses>> addresses{
        std::make_shared<const Addresses>()};
    return addresses;
}

// Both adding and asking use this form: on one host, /a/../b.svg#x and /b.svg give the same key,
// while a different query gives another.
QString key(const QUrl& address) {
    return address.adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments)
        .toString(QUrl::FullyEncoded);
}

}  // namespace

QUrl EngineAddresses::allow(const QUrl& address) {
    const QString scheme = address.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return address;
    const QString k = key(address);
    auto before = current().load();
    // A repeated address returns here, which saves copying the whole set.
    if (before->contains(k)) return address;
    // Only the UI thread adds, so no other writer can interleave between load and store.
    auto next = std::make_shared<Addresses>(*before);
    next->insert(k);
    current().store(std::move(next));
    return address;
}

bool EngineAddresses::allows(const QUrl& address) {
    return current().load()->contains(key(address));
}

void EngineAddresses::clear() {
    current().store(std::make_shared<const Addresses>());
}

}  // namespace vitrel::ui::shell
