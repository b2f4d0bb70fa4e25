#pragma once
// The display scale as QML sees it: the three factors of ServiceDisplayScale, recomputed from
// the window's size whenever it changes. The QML singleton `DisplayScale` (not `Scale`: that
// name is QtQuick's scale transform) turns design units into pixels with them:
// DisplayScale.w(20), DisplayScale.h(20), DisplayScale.f(14).

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <cstdint>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace vitrel::app::services {
class ServiceDisplayScale;
}

namespace vitrel::ui::theme {

class ScaleSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// Pixels per horizontal design unit.
    Q_PROPERTY(qreal horizontal READ horizontal NOTIFY factorsChanged)
    /// Pixels per vertical design unit.
    Q_PROPERTY(qreal vertical READ vertical NOTIFY factorsChanged)
    /// Pixels per font design unit.
    Q_PROPERTY(qreal font READ font NOTIFY factorsChanged)
    /// The 4:3 canvas is in use (not the square one).
    Q_PROPERTY(bool isWideScreen READ isWideScreen NOTIFY isWideScreenChanged)

public:
    /// Listens to the registry's ServiceDisplayScale.
    /// No default constructor: QML must take the registry's instance from create() (a
    /// default-constructible singleton would be made anew by every engine).
    explicit ScaleSource(QObject* parent);
    ~ScaleSource() override;

    /// The registry's instance, owned by C++.
    static ScaleSource* create(QQmlEngine*, QJSEngine*);

    /// The window's logical size or pixel ratio changed: recompute the factors.
    Q_INVOKABLE void updateWindow(qreal width, qreal height, qreal pixelRatio);

    qreal horizontal() const { return m_horizontal; }
    qreal vertical() const { return m_vertical; }
    qreal font() const { return m_font; }
    bool isWideScreen() const { return m_isWideScreen; }

Q_SIGNALS:
    void factorsChanged();
    void isWideScreenChanged();

private:
    void readFactors();

    std::weak_ptr<app::services::ServiceDisplayScale> m_scale;
    std::uint64_t m_listenerId = 0;
    // The window size last applied: the window reports its size several times while it is
    // made and shown, and an unchanged size must not redraw every screen again.
    qreal m_windowWidth = -1;
    qreal m_windowHeight = -1;
    qreal m_windowRatio = -1;
    qreal m_horizontal = 1;
    qreal m_vertical = 1;
    qreal m_font = 1;
    bool m_isWideScreen = true;
};

}  // namespace vitrel::ui::theme
