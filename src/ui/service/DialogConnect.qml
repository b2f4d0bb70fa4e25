import QtQuick
import QtQuick.Layouts
import Vitrel.Ui

// The connect dialog's card: title, message, the code field and the accept button.
FocusScope {
    id: root

    signal closeRequested(var value)

    readonly property color textColor: Design.color("basic_3", "basic_1", "basic_3")

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        width: root.width
        spacing: DisplayScale.h(16)

        Text {
            objectName: "title"
            Layout.alignment: Qt.AlignHCenter
            text: Design.trUpper("dialogConnectTitle")
            color: root.textColor
            font: Design.text("medium")
            horizontalAlignment: Text.AlignHCenter
            maximumLineCount: 8
            elide: Text.ElideRight
        }

        Text {
            objectName: "message"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: DisplayScale.w(300)
            text: Design.tr("dialogConnectMessage")
            color: root.textColor
            font: Design.text("small_2")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        WidgetAppField {
            id: code
            objectName: "codeField"
            Layout.fillWidth: true
            focus: true
            hintText: Design.tr("dialogConnectFieldHint")
        }

        WidgetAppButton {
            objectName: "acceptButton"
            Layout.fillWidth: true
            Layout.minimumWidth: DisplayScale.w(240)
            enabled: false
            text: Design.tr("dialogConnectButton")
        }
    }
}
