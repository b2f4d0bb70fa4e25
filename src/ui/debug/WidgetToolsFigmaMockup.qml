import QtQuick
import Vitrel.Ui

// The design mock-up of the overlay: the downloaded frame over the content, and the button that
// brings the control panel back.
Item {
    id: root

    required property WidgetToolsFigmaModel model
    // The content's holder: the mock-up is clipped to its height (above the control panel).
    required property Item content

    // Clipped to the space above the control panel, so that the panel stays readable.
    Item {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: root.content.height
        visible: root.model.hasImage
        clip: true

        FigmaImage {
            objectName: "figmaImage"
            anchors.horizontalCenter: parent.horizontalCenter
            y: DisplayScale.h(root.model.offset)
            width: DisplayScale.w(430)
            height: paintedImageHeight
            opacity: root.model.imageOpacity
            image: root.model.image
        }
    }

    DebugIconButton {
        objectName: "figmaShow"
        visible: !root.model.panelShown
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 8
        color: "#d32f2f"
        source: Qt.resolvedUrl("icons/arrow_up.svg")
        onClicked: root.model.panelShown = true
    }
}
