import QtQuick
import Vitrel.Ui

// The payload viewer: the title and the values of a screen's debug payload.
Rectangle {
    id: root

    required property DebugPayloadHandle payload

    color: Design.color("plain_1", "basic_3", "basic_1")

    Text {
        id: title
        objectName: "payloadTitle"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: DisplayScale.w(20)
        text: root.payload.title
        font: Design.text("medium")
        color: Design.color("basic_3", "basic_1", "basic_3")
    }

    Flickable {
        anchors.top: title.bottom
        anchors.bottom: back.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: DisplayScale.w(20)
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        TextEdit {
            id: body
            objectName: "payloadText"
            width: parent.width
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            text: root.payload.text
            font: Design.text("small_2")
            color: Design.color("basic_3", "basic_1", "basic_3")
        }
    }

    WidgetAppButton {
        id: back
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: DisplayScale.h(20)
        width: DisplayScale.w(240)
        text: Design.tr("buttonCancel")
        action: function() { ToolsNavigator.pop() }
    }
}
