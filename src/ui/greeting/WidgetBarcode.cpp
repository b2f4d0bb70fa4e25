/*
 * Draws a barcode as whole device pixels where the item is large enough. The modules are made
 * lazily, once the item is both complete and visible, and then kept in m_modules, which the
 * getters and paint() read. A change of data or type drops them, and hidden items get new ones
 * when shown again. A change of size merely repaints, since the modules do not depend on it.
 */
#include "ui/greeting/WidgetBarcode.h"

#include <QPainter>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>

#include "ui/greeting/BarcodeEncoder.h"

namespace vitrel::ui::greeting {

WidgetBarcode::WidgetBarcode(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(false);
    // Texture pixels map to screen pixels one to one; no smoothing between modules.
    setSmooth(false);
    setOpaquePainting(false);
}

WidgetBarcode::~WidgetBarcode() = default;

void WidgetBarcode::setBarcodeData(const QString& data) {
    if (data == m_data) return;
    m_data = data;
    Q_EMIT barcodeDataChanged();
    regenerate();
}

void WidgetBarcode::setType(const QString& type) {
    if (type == m_type) return;
    m_type = type;
    Q_EMIT typeChanged();
    regenerate();
}

void WidgetBarcode::setSize(qreal size) {
    if (size == m_size) return;
    m_size = size;
    setImplicitSize(size, size);
    Q_EMIT sizeChanged();
    update();
}

QString WidgetBarcode::symbology() const {
    return m_modules ? symbologyName(m_modules->symbology) : QString();
}
int WidgetBarcode::moduleCount() const {
    return m_modules ? m_modules->width : 0;
}
// Has to follow the same arithmetic as paint(). A side of 100 at ratio 1.5 is 150 pixels; with 29
// modules that gives 5. The result 0 also covers codes too dense for one pixel per module, which
// paint() still draws.
int WidgetBarcode::modulePixels() const {
    if (!m_modules || m_modules->isEmpty()) return 0;
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1;
    const qreal side = std::min({m_size > 0 ? m_size : width(), width(), height()});
    return int(std::floor(side * scale)) / m_modules->width;
}

bool WidgetBarcode::failed() const {
    // False while nothing has been tried yet; only an attempt that gave no modules counts.
    return m_modules && m_modules->isEmpty();
}

void WidgetBarcode::componentComplete() {
    QQuickPaintedItem::componentComplete();
    if (isVisible()) generateOnce();
}

void WidgetBarcode::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    // An item can turn visible while it is still being created; componentComplete() covers that
    // case once data and type are set.
    if (change == ItemVisibleHasChanged && value.boolValue && isComponentComplete()) generateOnce();
}

void WidgetBarcode::generateOnce() {
    // A stored result also marks the attempt as done: a failed one is kept as empty modules and
    // not retried until data or type changes.
    if (m_modules) return;
    m_modules = std::make_unique<BarcodeModules>(
        encodeBarcode(m_data.toStdString(), symbologyFor(m_type.toStdString())));
    Q_EMIT generated();
    update();
}

void WidgetBarcode::regenerate() {
    // Nothing is made before the item is complete (the first data and type are set while it
    // is created) or while it is hidden (it is made when shown).
    if (!m_modules && !(isComponentComplete() && isVisible())) return;
    m_modules.reset();
    if (isComponentComplete() && isVisible()) {
        generateOnce();
    } else {
        // The item is hidden but had a code: the signal lets bindings see that the old modules are
        // gone.
        Q_EMIT generated();
        update();
    }
}

void WidgetBarcode::paint(QPainter* painter) {
    if (!m_modules || m_modules->isEmpty()) return;
    const auto& m = *m_modules;
    // Work in device pixels of the texture.
    const qreal scale = painter->deviceTransform().m11() > 0 ? painter->deviceTransform().m11() : 1;
    // The code lives in a square no larger than the item in either direction, so the origins below
    // are not negative.
    const qreal side = std::min({m_size > 0 ? m_size : width(), width(), height()});
    const int sidePx = int(std::floor(side * scale));
    if (sidePx <= 0) return;
    painter->save();
    // From here on coordinates are texture pixels, so integer rectangles meet without gaps or
    // blurred edges.
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    // Rounded down so that all modules are equally wide; the rest becomes margin. With 200 pixels
    // and 29 modules each gets 6, 174 are drawn, and x0 lies 13 pixels into the square.
    const int modulePx = sidePx / m.width;
    const int originX = int(std::floor((width() * scale - sidePx) / 2));
    const int originY = int(std::floor((height() * scale - sidePx) / 2));
    if (modulePx >= 1) {
        const int drawn = modulePx * m.width;
        const int x0 = originX + (sidePx - drawn) / 2;
        if (m.isLinear()) {
            // Bars half as tall as the square is wide, centred in it.
            const int barHeight = sidePx / 2;
            const int y0 = originY + (sidePx - barHeight) / 2;
            for (int x = 0; x < m.width; ++x)
                if (m.at(x, 0)) painter->drawRect(x0 + x * modulePx, y0, modulePx, barHeight);
        } else {
            const int y0 = originY + (sidePx - drawn) / 2;
            for (int y = 0; y < m.height; ++y)
                for (int x = 0; x < m.width; ++x)
                    if (m.at(x, y))
                        painter->drawRect(x0 + x * modulePx, y0 + y * modulePx, modulePx, modulePx);
        }
    } else {
        // Smaller than a pixel per module: scaled, as well as the pixels allow.
        const qreal unit = qreal(sidePx) / m.width;
        const qreal barHeight = m.isLinear() ? sidePx / 2.0 : unit;
        const qreal y0 = originY + (m.isLinear() ? sidePx / 4.0 : 0);
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x)
                if (m.at(x, y))
                    painter->drawRect(QRectF(originX + x * unit, y0 + y * unit, unit, barHeight));
    }
    painter->restore();
}

}  // namespace vitrel::ui::greeting
