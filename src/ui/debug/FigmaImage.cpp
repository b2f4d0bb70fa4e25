/*
 * Draws an image scaled to the item's width with its proportions kept, and tells QML the resulting
 * height.
 */
#include "ui/debug/FigmaImage.h"

#include <QPainter>

namespace vitrel::ui::debug {

FigmaImage::FigmaImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    setAntialiasing(true);
    // The painted height depends on the width but is announced by imageChanged, so a resize has to
    // emit it too.
    connect(this, &QQuickItem::widthChanged, this, &FigmaImage::imageChanged);
}

void FigmaImage::setImage(const QImage& image) {
    m_image = image;
    Q_EMIT imageChanged();
    update();
}

qreal FigmaImage::paintedImageHeight() const {
    if (m_image.isNull() || m_image.width() == 0) return 0;
    // An image of 400 by 800 in an item 200 wide gives 200 * 800 / 400 = 400.
    return width() * m_image.height() / m_image.width();
}

void FigmaImage::paint(QPainter* painter) {
    if (m_image.isNull()) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(0, 0, width(), paintedImageHeight()), m_image);
}

}  // namespace vitrel::ui::debug
