import QtQuick
import Vitrel.Ui

// Stands in for a promotion's picture: the brand's placeholder or the preset's own promotion
// picture, fitted to the width and standing on the bottom edge.
Item {
    id: root

    clip: true

    WidgetPromoStubModel { id: stub }

    Image {
        visible: !stub.isSvg
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        height: implicitWidth > 0 ? width * implicitHeight / implicitWidth : 0
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        source: stub.isSvg ? "" : stub.source
    }

    TintedSvg {
        visible: stub.isSvg
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        height: implicitWidth > 0 ? width * implicitHeight / implicitWidth : 0
        source: stub.isSvg ? stub.source : ""
    }
}
