import QtQuick
import QtQuick.Controls.Basic
import Vitrel.Ui

// The design mock-up overlay around the whole UI. Off: the content as it is. On: the content
// narrowed to 390 units in the middle, the mock-up laid over it (430 units wide, shifted down
// by the offset, at the chosen opacity, never taking input) and a red control panel below.
Item {
    id: root

    default property alias content: holder.data
    readonly property WidgetToolsFigmaModel model: figmaModel

    WidgetToolsFigmaModel { id: figmaModel }

    Item {
        id: holder
        objectName: "figmaContent"
        anchors.top: parent.top
        anchors.bottom: figmaModel.active && figmaModel.panelShown ? panel.top : parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: figmaModel.active ? Math.min(parent.width, DisplayScale.w(390)) : parent.width
    }

    Item {
        anchors.fill: parent
        visible: figmaModel.active && figmaModel.hasImage
        clip: true

        FigmaImage {
            objectName: "figmaImage"
            anchors.horizontalCenter: parent.horizontalCenter
            y: DisplayScale.h(figmaModel.offset)
            width: DisplayScale.w(430)
            height: paintedImageHeight
            opacity: figmaModel.imageOpacity
            image: figmaModel.image
        }
    }

    Rectangle {
        id: panel
        objectName: "figmaPanel"
        visible: figmaModel.active && figmaModel.panelShown
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: visible ? panelColumn.implicitHeight + 16 : 0
        color: "#d32f2f"

        BusyIndicator {
            anchors.centerIn: parent
            visible: figmaModel.loading
            running: visible
        }

        Text {
            objectName: "figmaError"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: !figmaModel.loading && !figmaModel.hasImage
            text: figmaModel.errorText
            color: "white"
            wrapMode: Text.Wrap
            font.family: "Roboto"
            font.pixelSize: 14
        }

        Column {
            id: panelColumn
            x: 8
            y: 8
            width: parent.width - 16
            spacing: 4
            // Laid out always, so that the panel keeps its height; seen only with an image.
            opacity: figmaModel.hasImage && !figmaModel.loading ? 1 : 0
            enabled: opacity > 0

            DebugIconButton {
                objectName: "figmaHide"
                anchors.right: parent.right
                source: Qt.resolvedUrl("icons/arrow_down.svg")
                onClicked: figmaModel.panelShown = false
            }
            Row {
                spacing: 8
                Text { text: "top offset"; color: "white"; font.family: "Roboto"; font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
                DebugIconButton {
                    objectName: "figmaMinus"
                    source: Qt.resolvedUrl("icons/arrow_up.svg")
                    MouseArea {
                        anchors.fill: parent
                        onPressed: figmaModel.stepPressed(-1)
                        onReleased: figmaModel.stepReleased()
                        onCanceled: figmaModel.stepReleased()
                    }
                }
                Slider {
                    objectName: "figmaOffset"
                    width: panelColumn.width - 260
                    from: -2000
                    to: 4000
                    value: figmaModel.offset
                    onMoved: figmaModel.offset = value
                }
                DebugIconButton {
                    objectName: "figmaPlus"
                    source: Qt.resolvedUrl("icons/arrow_down.svg")
                    MouseArea {
                        anchors.fill: parent
                        onPressed: figmaModel.stepPressed(1)
                        onReleased: figmaModel.stepReleased()
                        onCanceled: figmaModel.stepReleased()
                    }
                }
                Text { text: figmaModel.offset.toFixed(1); color: "white"; font.family: "Roboto"; font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
            }
            Row {
                spacing: 8
                Text { text: "alpha " + figmaModel.opacityText; color: "white"; font.family: "Roboto"; font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
                Slider {
                    objectName: "figmaAlpha"
                    width: panelColumn.width - 120
                    from: 0
                    to: 1
                    stepSize: 0.01
                    value: figmaModel.imageOpacity
                    onMoved: figmaModel.imageOpacity = value
                }
            }
        }
    }

    DebugIconButton {
        objectName: "figmaShow"
        visible: figmaModel.active && !figmaModel.panelShown
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 8
        color: "#d32f2f"
        source: Qt.resolvedUrl("icons/arrow_up.svg")
        onClicked: figmaModel.panelShown = true
    }
}
