#pragma once
// The one blocking progress overlay above everything. Every operation that wants it adds a
// request and later hides it by its key; the overlay stays while any request is pending, and a
// hide takes effect 100 ms late so back-to-back operations do not make it flicker. The
// application root draws the overlay from `shown` with the content at `contentSource`.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <functional>
#include <vector>

#include "support/rest/ProgressHost.h"

class QQmlEngine;
class QJSEngine;

namespace vitrel::ui::shell {

class ToolsProgressIndicator : public QObject, public support::rest::ProgressHost {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// At least one request is pending.
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
    /// The overlay's content: the design's dimmed layer with the busy indicator.
    Q_PROPERTY(QUrl contentSource READ contentSource NOTIFY contentSourceChanged)

public:
    static constexpr std::chrono::milliseconds kHideDelay{100};

    /// No default constructor: QML must take the registry's instance from create() (a
    /// default-constructible singleton would be made anew by every engine).
    explicit ToolsProgressIndicator(QObject* parent);

    /// The registry's instance, owned by C++.
    static ToolsProgressIndicator* create(QQmlEngine*, QJSEngine*);

    // ProgressHost
    support::rest::ProgressKey show(bool isCancelable = true,
                                    std::function<void()> onCancel = {}) override;
    void hide(support::rest::ProgressKey key) override;

    /// A back attempt on the overlay: when the oldest request is cancelable, hides it and then
    /// runs its cancel action. The overlay itself never closes this way.
    Q_INVOKABLE void cancel();

    /// Replaces the content (the application's own design of the overlay).
    void setContentSource(const QUrl& source);
    QUrl contentSource() const { return m_contentSource; }

    bool isShown() const { return !m_pending.empty(); }
    std::size_t pendingCount() const { return m_pending.size(); }

Q_SIGNALS:
    void shownChanged();
    void contentSourceChanged();

private:
    struct Request {
        support::rest::ProgressKey key = 0;
        bool isCancelable = true;
        std::function<void()> onCancel;
        bool cancelled = false;  ///< cancelled and waiting for its hide
    };

    void removeNow(support::rest::ProgressKey key);

    std::vector<Request> m_pending;
    support::rest::ProgressKey m_nextKey = 1;
    QUrl m_contentSource;
};

}  // namespace vitrel::ui::shell
