/*
 * Keeps the state of one toast for QML to draw. Messages and errors both end in show(), which
 * overwrites text and colour and starts a single-shot timer; its timeout or a call from QML ends
 * in dismiss(), which clears only the shown flag.
 */
#include "ui/shell/ToolsFlushbar.h"

#include <QJSEngine>
#include <QTimer>

#include "support/registry/ServiceRegistry.h"

namespace vitrel::ui::shell {

namespace {
QColor argb(std::uint32_t value) {
    return QColor::fromRgba(value);
}
}  // namespace

ToolsFlushbar::ToolsFlushbar(ColorSource messageColor, ColorSource errorColor, QObject* parent)
    : QObject(parent),
      m_messageColor(std::move(messageColor)),
      m_errorColor(std::move(errorColor)),
      m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    m_timer->setInterval(kDisplayTime);
    connect(m_timer, &QTimer::timeout, this, &ToolsFlushbar::dismiss);
}

ToolsFlushbar::~ToolsFlushbar() = default;

ToolsFlushbar* ToolsFlushbar::create(QQmlEngine*, QJSEngine*) {
    auto* flushbar = support::registry::locate<ToolsFlushbar>().get();
    QJSEngine::setObjectOwnership(flushbar, QJSEngine::CppOwnership);
    return flushbar;
}

void ToolsFlushbar::showMessage(const std::string& text) {
    // The source is asked anew for each toast; the fixed ARGB value serves only when none was
    // given.
    show(QString::fromStdString(text), argb(m_messageColor ? m_messageColor() : 0xFF3CB670));
}

void ToolsFlushbar::showError(const std::string& text) {
    show(QString::fromStdString(text), argb(m_errorColor ? m_errorColor() : 0xFFE74C3C));
}

void ToolsFlushbar::show(const QString& text, const QColor& color) {
    m_shown = true;
    m_text = text;
    m_color = color;
    // Starting a running timer restarts it: a toast that replaces another after 5 seconds still
    // gets its full 7.
    m_timer->start();
    Q_EMIT toastChanged();
}

void ToolsFlushbar::dismiss() {
    m_timer->stop();
    if (!m_shown) return;
    m_shown = false;
    Q_EMIT toastChanged();
}

}  // namespace vitrel::ui::shell
