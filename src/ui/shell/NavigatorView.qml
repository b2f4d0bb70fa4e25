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

    ToastHost {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        z: 100000
    }
}
