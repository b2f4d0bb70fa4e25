import QtQuick
import Vitrel.Ui

// Puts the debug icon over a screen's or dialog's content, in the bottom-right corner. Tap:
// the payload viewer for what `payloadProvider()` gives (nothing when it gives nothing). Long
// press: the hidden debug screen. Starting to drag it hides it until the overlay is made anew.
Item {
    id: root

    default property alias content: holder.data
    // A function giving a DebugPayloadHandle, or null for no tap action.
    property var payloadProvider: null
    // Read once, when the overlay is made.
    property bool iconEnabled: false
    property bool pushedAway: false

    Component.onCompleted: {
        iconEnabled = DebugOverlaySource.isDebugEnabled()
        DebugOverlaySource.overlayCreated()
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    Rectangle {
        id: icon
        objectName: "debugIcon"
        visible: root.iconEnabled && !root.pushedAway
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 4
        width: 40
        height: 40
        radius: width / 2
        opacity: 0.6
        color: DebugOverlaySource.iconBackground

        TintedSvg {
            anchors.centerIn: parent
            width: 32
            height: 32
            source: Qt.resolvedUrl("icons/bug_report.svg")
            color: DebugOverlaySource.iconColor
        }

        MouseArea {
            id: gestures
            property point pressedAt
            property bool dragged: false

            anchors.fill: parent
            onPressed: function(mouse) {
                pressedAt = Qt.point(mouse.x, mouse.y)
                dragged = false
            }
            onPositionChanged: function(mouse) {
                if (!pressed || dragged) return
                const moved = Math.max(Math.abs(mouse.x - pressedAt.x), Math.abs(mouse.y - pressedAt.y))
                if (moved >= Qt.styleHints.startDragDistance) {
                    dragged = true
                    root.pushedAway = true
                }
            }
            onClicked: {
                if (dragged) return
                const payload = root.payloadProvider ? root.payloadProvider() : null
                if (payload) DebugOverlaySource.openPayload(payload)
            }
            onPressAndHold: if (!dragged) DebugOverlaySource.openDebugScreen()
        }
    }
}
