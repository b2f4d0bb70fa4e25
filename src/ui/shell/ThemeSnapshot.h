#pragma once
// A still picture of the whole window, taken before the design changes, that the theme
// cross-fade lays over the redrawn window and fades out.

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QQuickItem>

namespace vitrel::ui::shell {

class ThemeSnapshot : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    /// A picture is held and drawn.
    Q_PROPERTY(bool holding READ holding NOTIFY holdingChanged)

public:
    explicit ThemeSnapshot(QQuickItem* parent = nullptr);

    /// Takes the window's picture as it stands. Several calls before the window draws again
    /// keep the first picture: a burst of design updates fades from what was on screen. False
    /// when the window is not shown (nothing to fade from).
    Q_INVOKABLE bool capture();
    /// Drops the picture.
    Q_INVOKABLE void release();

    bool holding() const { return m_holding; }

Q_SIGNALS:
    void holdingChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) override;

private:
    QImage m_image;
    bool m_holding = false;
    bool m_newImage = false;
    bool m_capturedThisTurn = false;
};

}  // namespace vitrel::ui::shell
