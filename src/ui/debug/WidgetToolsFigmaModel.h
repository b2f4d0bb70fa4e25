#pragma once
// The design mock-up overlay's view-model: whether the overlay is on, the downloaded mock-up,
// the loading state and the last error from ToolsFigma, and the overlay's own controls: the
// image's vertical offset (−2 000 … 4 000) with step buttons that repeat while held, its
// opacity and whether the control panel is shown.

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVariant>

#include "support/events/ToolsEventBus.h"

class QTimer;

namespace vitrel::ui::debug {

class WidgetToolsFigmaModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The overlay switch of the debug screen.
    Q_PROPERTY(bool active READ active NOTIFY figmaChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY figmaChanged)
    /// The mock-up, null until one is loaded.
    // A variant for QML, which has no declared type for QImage; holds a QImage.
    Q_PROPERTY(QVariant image READ imageValue NOTIFY figmaChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY figmaChanged)
    /// The last error's text; "null" when there is none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY figmaChanged)
    /// Downward shift of the image in design units.
    Q_PROPERTY(qreal offset READ offset WRITE setOffset NOTIFY offsetChanged)
    Q_PROPERTY(
        qreal imageOpacity READ imageOpacity WRITE setImageOpacity NOTIFY imageOpacityChanged)
    Q_PROPERTY(QString opacityText READ opacityText NOTIFY imageOpacityChanged)
    Q_PROPERTY(bool panelShown READ panelShown WRITE setPanelShown NOTIFY panelShownChanged)

public:
    static constexpr qreal kMinOffset = -2000;
    static constexpr qreal kMaxOffset = 4000;
    static constexpr int kHoldMs = 500;
    static constexpr int kRepeatMs = 15;
    static constexpr qreal kTapStep = 0.1;
    static constexpr qreal kHoldStep = 0.2;

    explicit WidgetToolsFigmaModel(QObject* parent = nullptr);
    ~WidgetToolsFigmaModel() override;

    /// A step button went down: +1 moves the image down, −1 up.
    Q_INVOKABLE void stepPressed(int direction);
    /// The button came up or the press was cancelled: a short press moves by 0.1.
    Q_INVOKABLE void stepReleased();

    bool active() const;
    bool loading() const;
    QImage image() const { return m_image; }
    QVariant imageValue() const { return QVariant::fromValue(m_image); }
    bool hasImage() const { return !m_image.isNull(); }
    QString errorText() const;
    qreal offset() const { return m_offset; }
    void setOffset(qreal offset);
    qreal imageOpacity() const { return m_opacity; }
    void setImageOpacity(qreal opacity);
    QString opacityText() const { return QString::number(m_opacity, 'f', 2); }
    bool panelShown() const { return m_panelShown; }
    void setPanelShown(bool shown);

Q_SIGNALS:
    void figmaChanged();
    void offsetChanged();
    void imageOpacityChanged();
    void panelShownChanged();

private:
    void reload();

    QImage m_image;
    qreal m_offset = 0;
    qreal m_opacity = 0.7;
    bool m_panelShown = true;
    int m_direction = 0;
    bool m_holding = false;
    QTimer* m_holdTimer;
    QTimer* m_repeatTimer;
    support::events::EventSubscription m_subscription;
};

}  // namespace vitrel::ui::debug
