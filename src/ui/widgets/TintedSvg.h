#pragma once
// An SVG picture drawn at the item's size, optionally tinted completely with one colour (every
// painted pixel takes the colour, its own alpha kept). Used by the icons of the designed
// controls and the debug overlay.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>
#include <QUrl>
#include <memory>

class QSvgRenderer;

namespace vitrel::ui::widgets {

class TintedSvg : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    /// The SVG file: a qrc: or file: URL, or a plain path.
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    /// The tint; an invalid colour draws the picture's own colours.
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    /// The file could be read as SVG.
    Q_PROPERTY(bool valid READ isValid NOTIFY sourceChanged)

public:
    explicit TintedSvg(QQuickItem* parent = nullptr);
    ~TintedSvg() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl& source);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool isValid() const;

    void paint(QPainter* painter) override;

    /// The local path behind a qrc:, file: or plain URL.
    static QString localPath(const QUrl& url);

Q_SIGNALS:
    void sourceChanged();
    void colorChanged();

private:
    QUrl m_source;
    QColor m_color;
    std::unique_ptr<QSvgRenderer> m_renderer;
};

}  // namespace vitrel::ui::widgets
