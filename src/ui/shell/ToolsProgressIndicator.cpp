/*
 * Keeps the requests for the blocking overlay in order of arrival; the overlay is shown while the
 * list is not empty. show() appends a request and hands out its key, and hide() erases that key
 * later through removeNow(). cancel() marks the oldest request and takes the same delayed way out.
 * shownChanged is sent only when the list turns from empty to filled or back.
 */
#include "ui/shell/ToolsProgressIndicator.h"

#include <QJSEngine>
#include <QTimer>
#include <algorithm>

#include "support/registry/ServiceRegistry.h"
#include "ui/shell/UiPaths.h"

namespace vitrel::ui::shell {

using support::rest::ProgressKey;

ToolsProgressIndicator::ToolsProgressIndicator(QObject* parent)
    : QObject(parent), m_contentSource(uiUrl(QStringLiteral("shell/DefaultProgressContent.qml"))) {}

ToolsProgressIndicator* ToolsProgressIndicator::create(QQmlEngine*, QJSEngine*) {
    auto* host = support::registry::locate<ToolsProgressIndicator>().get();
    QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
    return host;
}

ProgressKey ToolsProgressIndicator::show(bool isCancelable, std::function<void()> onCancel) {
    const bool wasShown = isShown();
    const ProgressKey key = m_nextKey++;
    m_pending.push_back(Request{key, isCancelable, std::move(onCancel)});
    if (!wasShown) Q_EMIT shownChanged();
    return key;
}

void ToolsProgressIndicator::hide(ProgressKey key) {
    // A show() within the delay keeps the list filled, so removing the old key sends no signal.
    QTimer::singleShot(kHideDelay, this, [this, key] { removeNow(key); });
}

void ToolsProgressIndicator::removeNow(ProgressKey key) {
    const bool wasShown = isShown();
    // An unknown or already removed key matches nothing, so hiding twice has no effect.
    std::erase_if(m_pending, [key](const Request& r) { return r.key == key; });
    if (wasShown && !isShown()) Q_EMIT shownChanged();
}

void ToolsProgressIndicator::cancel() {
    if (m_pending.empty()) return;
    Request& oldest = m_pending.front();
    // A second back attempt within the hide delay must not cancel the same request twice.
    if (!oldest.isCancelable || oldest.cancelled) return;
    oldest.cancelled = true;
    const ProgressKey key = oldest.key;
    // Copied because the action may call show(), which can reallocate the list and invalidate
    // `oldest`.
    auto onCancel = oldest.onCancel;
    hide(key);
    if (onCancel) onCancel();
}

void ToolsProgressIndicator::setContentSource(const QUrl& source) {
    if (m_contentSource == source) return;
    m_contentSource = source;
    Q_EMIT contentSourceChanged();
}

}  // namespace vitrel::ui::shell
