/*
 * Drives a mock-up overlay from ToolsFigma and turns button presses into offset changes. Each
 * EventFigmaUpdate runs reload(), which decodes the service's bytes into m_image and emits
 * figmaChanged. The active, loading and error values are not cached but read from the service on
 * each call, so that signal is what makes QML ask again. A press starts the hold timer, whose
 * timeout starts the repeat timer, and a release stops both.
 */
#include "ui/debug/WidgetToolsFigmaModel.h"

#include <QTimer>
#include <algorithm>

#include "support/figma/EventFigmaUpdate.h"
#include "support/figma/ToolsFigma.h"
#include "support/registry/ServiceRegistry.h"

namespace vitrel::ui::debug {

using support::figma::ToolsFigma;
using support::registry::ServiceRegistry;

namespace {

std::shared_ptr<ToolsFigma> figma() {
    auto& registry = ServiceRegistry::instance();
    return registry.isRegistered<ToolsFigma>() ? registry.get<ToolsFigma>() : nullptr;
}

}  // namespace

WidgetToolsFigmaModel::WidgetToolsFigmaModel(QObject* parent)
    : QObject(parent), m_holdTimer(new QTimer(this)), m_repeatTimer(new QTimer(this)) {
    m_holdTimer->setSingleShot(true);
    m_holdTimer->setInterval(kHoldMs);
    m_repeatTimer->setInterval(kRepeatMs);
    m_repeatTimer->setTimerType(Qt::PreciseTimer);
    connect(m_holdTimer, &QTimer::timeout, this, [this] {
        m_holding = true;
        m_repeatTimer->start();
    });
    connect(m_repeatTimer, &QTimer::timeout, this,
            [this] { setOffset(m_offset + kHoldStep * m_direction); });
    auto& registry = ServiceRegistry::instance();
    // Looked up once: a bus registered after construction is not picked up, and the image then
    // stays as the reload() below left it.
    if (registry.isRegistered<support::events::ToolsEventBus>()) {
        m_subscription = registry.get<support::events::ToolsEventBus>()
                             ->listen<support::figma::EventFigmaUpdate>(
                                 [this](const support::figma::EventFigmaUpdate&) { reload(); });
    }
    reload();
}

WidgetToolsFigmaModel::~WidgetToolsFigmaModel() = default;

void WidgetToolsFigmaModel::reload() {
    const auto tools = figma();
    QImage next;
    if (tools && tools->image()) next = QImage::fromData(*tools->image());
    m_image = next;
    Q_EMIT figmaChanged();
}

bool WidgetToolsFigmaModel::active() const {
    const auto tools = figma();
    return tools && tools->isFigmaEnabled();
}

bool WidgetToolsFigmaModel::loading() const {
    const auto tools = figma();
    return tools && tools->isLoading();
}

QString WidgetToolsFigmaModel::errorText() const {
    const auto tools = figma();
    if (tools && tools->lastError()) return QString::fromStdString(*tools->lastError());
    // Bytes arrived but fromData() could not decode them and returned a null image.
    if (tools && tools->image() && m_image.isNull()) return QStringLiteral("Error: not a picture");
    return QStringLiteral("null");
}

void WidgetToolsFigmaModel::setOffset(qreal offset) {
    offset = std::clamp(offset, kMinOffset, kMaxOffset);
    // qFuzzyCompare is relative and useless near 0; the shift by 1e6 makes it an absolute
    // tolerance of about 0.000001, far below a 0.1 step.
    if (qFuzzyCompare(offset + 1e6, m_offset + 1e6)) return;
    m_offset = offset;
    Q_EMIT offsetChanged();
}

void WidgetToolsFigmaModel::setImageOpacity(qreal opacity) {
    opacity = std::clamp<qreal>(opacity, 0, 1);
    if (qFuzzyCompare(opacity + 1, m_opacity + 1)) return;
    m_opacity = opacity;
    Q_EMIT imageOpacityChanged();
}

void WidgetToolsFigmaModel::setPanelShown(bool shown) {
    if (m_panelShown == shown) return;
    m_panelShown = shown;
    Q_EMIT panelShownChanged();
}

void WidgetToolsFigmaModel::stepPressed(int direction) {
    m_direction = direction < 0 ? -1 : 1;
    m_holding = false;
    m_repeatTimer->stop();
    m_holdTimer->start();
}

// A release without a press finds direction 0 and does nothing. Before 500 ms it moves the offset
// by one tap step, say 0 to 0.1; later the repeat timer has taken over with 0.2 every 15 ms, so no
// tap step is added.
void WidgetToolsFigmaModel::stepReleased() {
    if (m_direction == 0) return;
    if (!m_holding) setOffset(m_offset + kTapStep * m_direction);
    m_holdTimer->stop();
    m_repeatTimer->stop();
    m_holding = false;
    m_direction = 0;
}

}  // namespace vitrel::ui::debug
