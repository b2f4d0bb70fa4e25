#pragma once
// Which picture stands in for a missing dish image: the design's "dish_placeholder" from the
// brand bundle, or the built-in stub.

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace vitrel::ui::widgets {

class DishPlaceholderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The picture to draw.
    Q_PROPERTY(QUrl source READ source CONSTANT)
    /// It is the brand's picture (drawn with cover fit) rather than the stub (drawn at width).
    Q_PROPERTY(bool fromDesign READ fromDesign CONSTANT)
    /// The picture is an SVG.
    Q_PROPERTY(bool isSvg READ isSvg CONSTANT)

public:
    explicit DishPlaceholderModel(QObject* parent = nullptr);

    QUrl source() const { return m_source; }
    bool fromDesign() const { return m_fromDesign; }
    bool isSvg() const { return m_source.path().endsWith(QLatin1String(".svg"), Qt::CaseInsensitive); }

private:
    QUrl m_source;
    bool m_fromDesign = false;
};

}  // namespace vitrel::ui::widgets
