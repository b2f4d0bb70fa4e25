import QtQuick
import Vitrel.Ui

// A promotion's picture fitted to the width and standing on the bottom edge: the loading
// placeholder while it comes, the stub when there is no picture or it fails (the failure is
// reported once to the bar, which drops the promotion).
Item {
    id: root

    property string url
    property WidgetPromoBarModel bar

    readonly property bool failed: picture.status === Image.Error
    clip: true

    Image {
        id: picture
        objectName: "promoPicture"
        visible: status === Image.Ready
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        height: implicitWidth > 0 ? width * implicitHeight / implicitWidth : 0
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        source: Pictures.source(root.url)
        onStatusChanged: {
            if (status === Image.Error && root.bar) root.bar.imageFailed(root.url)
        }
    }

    // Made only while loading: its sweep would keep the window drawing frames.
    Loader {
        anchors.fill: parent
        active: picture.status === Image.Loading
        sourceComponent: WidgetShimmerPlaceholder {}
    }

    Loader {
        anchors.fill: parent
        active: root.url === "" || root.failed
        sourceComponent: WidgetPromoStub {}
    }
}
