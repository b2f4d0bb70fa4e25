import QtQuick
import Vitrel.Ui

// The classic preset's darkening of a promotion picture: the base colour at 30 % over all of
// it, and a gradient of the gradient colour from 60 % at the bottom to nothing at the top.
Item {
    id: tone

    readonly property color baseColor: Design.isLight ? Design.colors.basic_1 : Design.colors.plain_1
    readonly property color gradientColor: Design.isLight ? Design.colors.basic_1 : Design.colors.basic_3

    Rectangle {
        anchors.fill: parent
        color: Design.withAlpha(tone.baseColor, 77)
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Design.withAlpha(tone.gradientColor, 0) }
            GradientStop { position: 1; color: Design.withAlpha(tone.gradientColor, 153) }
        }
    }
}
