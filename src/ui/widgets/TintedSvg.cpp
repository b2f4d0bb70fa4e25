/*
 * Loads an SVG when the source changes and draws it in two stages: first into an offscreen image
 * at device resolution, then onto the item. The renderer exists only for a readable file, so it
 * also serves as the validity flag that paint() checks. A colour change keeps the renderer and
 * only schedules a repaint.
 */
#include "ui/widgets/TintedSvg.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>
#include <QtMath>

#include "support/logging/Log.h"

namespace vitrel::ui::widgets {

TintedSvg::TintedSvg(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

TintedSvg::~TintedSvg() = default;

QString TintedSvg::localPath(const QUrl& url) {
    // QSvgRenderer takes a file name, not a URL: "qrc:/icons/a.svg" becomes the resource path
    // ":/icons/a.svg".
    if (url.scheme() == QLatin1String("qrc")) return QLatin1Char(':') + url.path();
    if (url.isLocalFile()) return url.toLocalFile();
    return url.toString();
}

void TintedSvg::setSource(const QUrl& source) {
    if (m_source == source) return;
    m_source = source;
    // Dropped before loading, so an unreadable or empty source doesn't leave the old picture on
    // display.
    m_renderer.reset();
    if (!source.isEmpty()) {
        auto renderer = std::make_unique<QSvgRenderer>(localPath(source));
        if (renderer->isValid())
            m_renderer = std::move(renderer);
        else
            support::logging::logE("SVG cannot be read: " + source.toString().toStdString());
    }
    if (m_renderer) {
        const QSize natural = m_renderer->defaultSize();
        setImplicitSize(natural.width(), natural.height());
    }
    Q_EMIT sourceChanged();
    update();
}

void TintedSvg::setColor(const QColor& color) {
    if (m_color == color) return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

bool TintedSvg::isValid() const {
    return m_renderer != nullptr;
}

void TintedSvg::paint(QPainter* painter) {
    if (!m_renderer || width() <= 0 || height() <= 0) return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rounded up to whole pixels: a width of 24.5 at ratio 1.5 is 36.75, hence 37.
    QImage image(QSize(qCeil(width() * ratio), qCeil(height() * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        m_renderer->render(&p, QRectF(QPointF(0, 0), image.size()));
        if (m_color.isValid()) {
            // SourceIn multiplies the fill by the alpha already in the image, so transparent
            // pixels stay transparent and soft edges stay soft.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image.rect(), m_color);
        }
    }
    image.setDevicePixelRatio(ratio);
    painter->drawImage(QRectF(0, 0, width(), height()), image);
}

}  // namespace vitrel::ui::widgets
