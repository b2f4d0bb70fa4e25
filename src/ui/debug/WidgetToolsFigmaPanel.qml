import QtQuick
import QtQuick.Controls.Basic
import Vitrel.Ui

// The mock-up overlay's control panel on red: a progress indicator while loading, the last
// error while there is no picture, else a hide button, the offset row (step buttons repeat
// while held, slider −2 000 … 4 000) and the opacity row.
Rectangle {
    id: panel

    required property WidgetToolsFigmaModel model

    objectName: "figmaPanel"
    implicitHeight: panelColumn.implicitHeight + 16
    color: "#d32f2f"

    component Caption: Text {
        textFormat: Text.PlainText
        color: "white"
        font.family: "Roboto"
        font.pixelSize: 14
    }
    component StepButton: DebugIconButton {
        id: step
        property int direction: 1
        MouseArea {
            anchors.fill: parent
            onPressed: panel.model.stepPressed(step.direction)
            onReleased: panel.model.stepReleased()
            onCanceled: panel.model.stepReleased()
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: panel.model.loading
        running: visible
    }

    Caption {
        objectName: "figmaError"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 8
        anchors.verticalCenter: parent.verticalCenter
        visible: !panel.model.loading && !panel.model.hasImage
        text: panel.model.errorText
        wrapMode: Text.Wrap
    }

    Column {
        id: panelColumn
        x: 8
        y: 8
        width: parent.width - 16
        spacing: 4
        // Laid out always, so that the panel keeps its height; seen only with a picture.
        opacity: panel.model.hasImage && !panel.model.loading ? 1 : 0
        enabled: opacity > 0

        DebugIconButton {
            objectName: "figmaHide"
            anchors.right: parent.right
            source: Qt.resolvedUrl("icons/arrow_down.svg")
            onClicked: panel.model.panelShown = false
        }
        Row {
            spacing: 8
            Caption { text: "top offset"; anchors.verticalCenter: parent.verticalCenter }
            StepButton {
                objectName: "figmaMinus"
                direction: -1
                source: Qt.resolvedUrl("icons/arrow_up.svg")
            }
            Slider {
                objectName: "figmaOffset"
                width: panelColumn.width - 260
                from: -2000
                to: 4000
                value: panel.model.offset
                onMoved: panel.model.offset = value
            }
            StepButton {
                objectName: "figmaPlus"
                direction: 1
                source: Qt.resolvedUrl("icons/arrow_down.svg")
            }
            Caption { text: panel.model.offset.toFixed(1); anchors.verticalCenter: parent.verticalCenter }
        }
        Row {
            spacing: 8
            Caption { text: "alpha " + panel.model.opacityText; anchors.verticalCenter: parent.verticalCenter }
            Slider {
                objectName: "figmaAlpha"
                width: panelColumn.width - 120
                from: 0
                to: 1
                stepSize: 0.01
                value: panel.model.imageOpacity
                onMoved: panel.model.imageOpacity = value
            }
        }
    }
}
