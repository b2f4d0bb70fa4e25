import QtQuick
import QtQuick.Controls.Basic

// A labelled switch of the debug screen; `toggledTo` tells the new value, the owner stores it
// and the binding of `checked` shows what was stored.
Item {
    id: root

    property string text
    property bool checked: false
    signal toggledTo(bool value)

    implicitWidth: 400
    implicitHeight: 44

    Text {
        textFormat: Text.PlainText
        anchors.left: parent.left
        anchors.right: toggle.left
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        color: "white"
        font.family: "Roboto"
        font.pixelSize: 16
        wrapMode: Text.Wrap
    }

    Switch {
        id: toggle
        objectName: root.objectName + "_switch"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checked: root.checked
        onToggled: {
            const wanted = checked
            checked = Qt.binding(function() { return root.checked })
            root.toggledTo(wanted)
        }
    }
}
