import QtQuick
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

    // The mock-up and its show button are made when the overlay is first switched on (and kept,
    // hidden, when it is off): the display's start-up does not pay for them.
    Loader {
        anchors.fill: parent
        visible: figmaModel.active
        readonly property bool wanted: figmaModel.active
        function make() {
            if (wanted && !item)
                setSource("WidgetToolsFigmaMockup.qml", { model: figmaModel, content: holder })
        }
        onWantedChanged: make()
        Component.onCompleted: make()
    }

    // The control panel imports the controls module: loaded only while the overlay is on, so
    // the display's start-up does not pay for it.
    Loader {
        id: panel
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        active: figmaModel.active
        visible: figmaModel.active && figmaModel.panelShown
        height: visible && item ? implicitHeight : 0
        Component.onCompleted: setSource("WidgetToolsFigmaPanel.qml", {"model": figmaModel})
    }
}
