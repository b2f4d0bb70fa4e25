#include "ui/shell/ThemeSnapshot.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

namespace vitrel::ui::shell {

ThemeSnapshot::ThemeSnapshot(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
}

bool ThemeSnapshot::capture() {
    QQuickWindow* win = window();
    if (!win || !win->isExposed() || width() <= 0 || height() <= 0) return false;
    if (m_capturedThisTurn && m_holding) return true;
    // Renders the scene as it stands (the design update is not announced yet), this item
    // included when a fade is already running, so a second change fades from what is seen.
    QImage image = win->grabWindow();
    if (image.isNull()) return false;
    m_image = std::move(image);
    m_newImage = true;
    m_capturedThisTurn = true;
    // The first turn of the event loop after this burst of updates ends it.
    QMetaObject::invokeMethod(
        this, [this] { m_capturedThisTurn = false; }, Qt::QueuedConnection);
    update();
    if (!m_holding) {
        m_holding = true;
        Q_EMIT holdingChanged();
    }
    return true;
}

void ThemeSnapshot::release() {
    m_image = QImage();
    m_newImage = false;
    update();
    if (m_holding) {
        m_holding = false;
        Q_EMIT holdingChanged();
    }
}

QSGNode* ThemeSnapshot::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    if (!m_holding) {
        delete oldNode;
        return nullptr;
    }
    auto* node = static_cast<QSGImageNode*>(oldNode);
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        m_newImage = true;
    }
    if (m_newImage) {
        node->setTexture(window()->createTextureFromImage(m_image));
        m_newImage = false;
    }
    node->setRect(boundingRect());
    return node;
}

}  // namespace vitrel::ui::shell
