#pragma once
// Paints the downloaded mock-up (a QImage from WidgetToolsFigmaModel) scaled to its width,
// aligned to the top. Takes no input.

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QQuickPaintedItem>
#include <QVariant>

namespace vitrel::ui::debug {

class FigmaImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // A variant for QML, which has no declared type for QImage; holds a QImage.
    Q_PROPERTY(QVariant image READ imageValue WRITE setImageValue NOTIFY imageChanged)
    /// The picture's height at the item's width.
    Q_PROPERTY(qreal paintedImageHeight READ paintedImageHeight NOTIFY imageChanged)

public:
    explicit FigmaImage(QQuickItem* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    QVariant imageValue() const { return QVariant::fromValue(m_image); }
    void setImageValue(const QVariant& image) { setImage(image.value<QImage>()); }
    qreal paintedImageHeight() const;

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void imageChanged();

private:
    QImage m_image;
};

}  // namespace vitrel::ui::debug
