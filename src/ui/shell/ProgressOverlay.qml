import QtQuick
import Vitrel.Ui

// The blocking progress overlay above everything: shown while any request is pending, fading
// in and out over 500 ms, swallowing every tap while it is up.
Item {
    id: root

    objectName: "progressOverlay"
    // Made by the first request that shows it: from then on it fades in like every time after.
    property bool made: false
    Component.onCompleted: made = true

    visible: opacity > 0
    opacity: made && ToolsProgressIndicator.shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 500 } }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: function(wheel) { wheel.accepted = true }
    }

    Loader {
        anchors.fill: parent
        active: root.visible
        source: ToolsProgressIndicator.contentSource
    }
}
