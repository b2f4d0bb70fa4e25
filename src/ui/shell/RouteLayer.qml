import QtQuick
import Vitrel.Ui

// One route of the navigator: loads the page with its initial properties, fades (or slides)
// it in, and out again while the route is closing. Pages block the taps meant for what lies
// below them; dialogs bring their own barrier.
FocusScope {
    id: root

    required property int routeId
    required property url source
    required property var properties
    required property string routeName
    required property int kind
    required property bool closing
    // The first screen, opened before the window was mounted, is in the first frame as it is:
    // the window never shows a black frame with the screen still fading in.
    required property bool shownAtOnce
    required property int index

    readonly property bool isDialog: kind === ToolsNavigator.Dialog
    readonly property bool isPlatform: kind === ToolsNavigator.Platform
    readonly property int transition: isDialog ? 200 : 300
    readonly property alias page: loader.item

    objectName: "route_" + routeName
    enabled: !closing
    focus: !closing && routeId === ToolsNavigator.topRouteId

    opacity: shownState
    property real shownState: shownAtOnce ? 1 : 0
    Component.onCompleted: shownState = 1
    onClosingChanged: if (closing) shownState = 0
    Behavior on shownState { NumberAnimation { duration: root.transition } }

    transform: Translate { x: root.isPlatform ? (1 - root.shownState) * root.width : 0 }

    MouseArea {
        anchors.fill: parent
        enabled: !root.isDialog
        acceptedButtons: Qt.AllButtons
        onWheel: function(wheel) { wheel.accepted = true }
    }

    Loader {
        id: loader
        anchors.fill: parent
        focus: true
        Component.onCompleted: setSource(root.source, root.properties)
        onStatusChanged: if (status === Loader.Error)
            console.error("route " + root.routeName + " could not be loaded: " + root.source)
    }
}
