/*
 * Mirrors the display scale service's factors into QML properties. Window changes go to the
 * service through updateWindow(), and the results come back through a listener that runs
 * readFactors(), which signals only real differences. The service is held weakly, so this object
 * doesn't keep it alive.
 */
#include "ui/theme/ScaleSource.h"

#include <QJSEngine>

#include "app/services/scale/ServiceDisplayScale.h"
#include "support/registry/ServiceRegistry.h"

namespace vitrel::ui::theme {

using app::services::ServiceDisplayScale;
using support::registry::locate;

ScaleSource::ScaleSource(QObject* parent) : QObject(parent) {
    auto scale = locate<ServiceDisplayScale>();
    m_horizontal = scale->horizontalFactor();
    m_vertical = scale->verticalFactor();
    m_font = scale->fontFactor();
    m_isWideScreen = scale->isWideScreen();
    m_scale = scale;
    // The callback captures `this`, so the destructor has to remove it by this id.
    m_listenerId = scale->addListener([this] { readFactors(); });
}

ScaleSource::~ScaleSource() {
    // The service may already be gone, and its listeners with it.
    if (auto scale = m_scale.lock()) scale->removeListener(m_listenerId);
}

ScaleSource* ScaleSource::create(QQmlEngine*, QJSEngine*) {
    auto* source = locate<ScaleSource>().get();
    // Without this the QML engine could delete an object it doesn't own.
    QJSEngine::setObjectOwnership(source, QJSEngine::CppOwnership);
    return source;
}

void ScaleSource::updateWindow(qreal width, qreal height, qreal pixelRatio) {
    if (width == m_windowWidth && height == m_windowHeight && pixelRatio == m_windowRatio) return;
    // Recorded before init(), so a repeated report of the same size stops at the check above.
    m_windowWidth = width;
    m_windowHeight = height;
    m_windowRatio = pixelRatio;
    locate<ServiceDisplayScale>()->init(ServiceDisplayScale::Window{width, height, pixelRatio});
}

void ScaleSource::readFactors() {
    auto scale = m_scale.lock();
    if (!scale) return;
    // Compared before the copies below overwrite the old values.
    const bool factorsDiffer = scale->horizontalFactor() != m_horizontal ||
                               scale->verticalFactor() != m_vertical ||
                               scale->fontFactor() != m_font;
    m_horizontal = scale->horizontalFactor();
    m_vertical = scale->verticalFactor();
    m_font = scale->fontFactor();
    // Sent once all three are stored, so a handler never sees a mix of old and new factors.
    // isWideScreen is still the old value at this point.
    if (factorsDiffer) Q_EMIT factorsChanged();
    if (scale->isWideScreen() != m_isWideScreen) {
        m_isWideScreen = scale->isWideScreen();
        Q_EMIT isWideScreenChanged();
    }
}

}  // namespace vitrel::ui::theme
