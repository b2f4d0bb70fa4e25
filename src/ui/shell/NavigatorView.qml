import QtQuick
import Vitrel.Ui

// The main navigator's stack drawn as layers, bottom route first, with the toast host above
// every route.
Item {
    id: root

    objectName: "navigatorView"

    Repeater {
        model: ToolsNavigator
        delegate: RouteLayer {
            width: root.width
            height: root.height
            z: index
        }
    }

    // Made with the first toast and kept from then on.
    Loader {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        z: 100000
        active: false
        readonly property bool wanted: ToolsFlushbar.shown
        onWantedChanged: if (wanted) active = true
        Component.onCompleted: if (wanted) active = true
        source: "ToastHost.qml"
    }
}
