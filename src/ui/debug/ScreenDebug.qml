import QtQuick
import Vitrel.Ui

// The hidden debug screen.
Rectangle {
    id: root

    color: Design.color("plain_1", "basic_3", "basic_1")

    Column {
        anchors.centerIn: parent
        spacing: DisplayScale.h(24)

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Отладка"
            font: Design.text("medium")
            color: Design.color("basic_3", "basic_1", "basic_3")
        }

        WidgetAppButton {
            objectName: "back"
            anchors.horizontalCenter: parent.horizontalCenter
            width: DisplayScale.w(240)
            text: Design.tr("buttonCancel")
            action: function() { ToolsNavigator.pop() }
        }
    }
}
