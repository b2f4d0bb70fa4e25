/*
 * Fades out the captured window picture when the design source announces a change; the end of the
 * fade releases the picture, which hides the item.
 */
#include "ui/shell/ThemeCrossFade.h"

#include "support/registry/ServiceRegistry.h"
#include "ui/theme/DesignSource.h"

namespace vitrel::ui::shell {

ThemeCrossFade::ThemeCrossFade(QQuickItem* parent) : ThemeSnapshot(parent) {
    setObjectName(QStringLiteral("themeCrossFade"));
    setOpacity(0);
    setVisible(false);
    connect(this, &ThemeSnapshot::holdingChanged, this, [this] { setVisible(holding()); });

    m_fade.setTargetObject(this);
    m_fade.setPropertyName("opacity");
    m_fade.setStartValue(1.0);
    m_fade.setEndValue(0.0);
    m_fade.setDuration(200);
    connect(&m_fade, &QPropertyAnimation::finished, this, &ThemeSnapshot::release);

    if (auto source = support::registry::locate<theme::DesignSource>())
        connect(source.get(), &theme::DesignSource::aboutToChange, this,
                &ThemeCrossFade::designAboutToChange);
}

void ThemeCrossFade::designAboutToChange() {
    if (!capture()) return;
    setOpacity(1);
    // start() does nothing on a running animation, so a second change needs the stop to fade from
    // 1 again. Stopping does not emit finished, so the new picture is kept.
    m_fade.stop();
    m_fade.start();
}

}  // namespace vitrel::ui::shell
