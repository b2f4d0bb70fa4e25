import QtQuick
import Vitrel.Ui

// The modal dialog frame. A tap beside the card or on the close icon closes a cancelable dialog
// with true; the content closes it with its own value through closeRequested(value).
FocusScope {
    id: root

    required property int routeId
    required property url contentSource
    property var contentProperties: ({})
    property bool isCancelable: true

    // The content (a code field, for example) has the keyboard focus as soon as the dialog opens.
    focus: true

    readonly property alias content: loader.item
    // Kept free below the card (84 vertical units).
    readonly property real bottomReserve: DisplayScale.h(84)

    function close(value) { ToolsNavigator.closeRoute(root.routeId, value) }

    DebugOverlay {
        anchors.fill: parent

        Rectangle {
            id: barrier
            objectName: "barrier"
            anchors.fill: parent
            color: Design.dimColor

            MouseArea {
                anchors.fill: parent
                onClicked: if (root.isCancelable) root.close(true)
            }
        }

        Rectangle {
            id: card
            objectName: "card"
            readonly property real padH: DisplayScale.w(32)
            readonly property real padV: DisplayScale.h(32)
            // var: qmllint of Qt 6.4 knows Qt.inputMethod only as a QObject.
            readonly property var inputMethod: Qt.inputMethod
            readonly property real maxHeight: root.height - inputMethod.keyboardRectangle.height
                                              - root.bottomReserve

            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(0, (root.height - root.bottomReserve - height) / 2)
            width: Math.min(root.width, loader.implicitWidth + 2 * padH)
            height: Math.min(maxHeight, loader.implicitHeight + 2 * padV)
            radius: Design.pick(DisplayScale.h(16), DisplayScale.h(4), DisplayScale.h(12))
            color: Design.color("plain_1", "basic_3", "basic_1")
            clip: true

            // Taps on the card never reach the barrier.
            MouseArea { anchors.fill: parent }

            Flickable {
                id: scroller
                anchors.fill: parent
                contentWidth: width
                contentHeight: loader.implicitHeight + 2 * card.padV
                boundsBehavior: Flickable.StopAtBounds
                interactive: contentHeight > height

                Loader {
                    id: loader
                    objectName: "content"
                    focus: true
                    x: card.padH
                    y: card.padV
                    width: card.width - 2 * card.padH
                    Component.onCompleted: setSource(root.contentSource, root.contentProperties)
                }
            }

            WidgetAppIcon {
                objectName: "closeIcon"
                visible: root.isCancelable
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: DisplayScale.h(8)
                iconWidth: DisplayScale.h(32)
                source: Qt.resolvedUrl("icons/close.32.svg")
                onTapped: root.close(true)
            }
        }

        Connections {
            target: loader.item
            ignoreUnknownSignals: true
            function onCloseRequested(value) { root.close(value) }
        }
    }
}
