#pragma once
// Paints the downloaded mock-up (a QImage from WidgetToolsFigmaModel) scaled to its width,
// aligned to the top. Takes no input.

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vitrel::ui::debug {

class FigmaImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    /// The picture's height at the item's width.
    Q_PROPERTY(qreal paintedImageHeight READ paintedImageHeight NOTIFY imageChanged)

public:
    explicit FigmaImage(QQuickItem* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    qreal paintedImageHeight() const;

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void imageChanged();

private:
    QImage m_image;
};

}  // namespace vitrel::ui::debug
