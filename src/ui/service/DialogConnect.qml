import QtQuick
import QtQuick.Layouts
import Vitrel.Ui

// The connect dialog's card: title, message, the code field and the accept button. The field
// has the keyboard focus from the start, so a QR scanner that types works without a tap.
FocusScope {
    id: root

    required property DialogConnectModel model

    signal closeRequested(var value)

    readonly property color textColor: Design.color("basic_3", "basic_1", "basic_3")

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    focus: true

    // Back in the dialog after a flow (wrong code, cancel, failure) the field takes the keyboard
    // again, so the next scan is not lost.
    Connections {
        target: root.model.connectTask
        function onStarted() { code.inputItem.focus = false }
        function onFinished() { if (root.model.isOpen) code.inputItem.forceActiveFocus() }
    }

    ColumnLayout {
        id: column
        width: root.width
        spacing: DisplayScale.h(16)

        Text {
            textFormat: Text.PlainText
            objectName: "title"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: DisplayScale.w(360)
            text: Design.trUpper("dialogConnectTitle")
            color: root.textColor
            font: Design.text("medium")
            lineHeightMode: Text.ProportionalHeight
            lineHeight: Design.lineHeight("medium")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 8
            elide: Text.ElideRight
        }

        Text {
            textFormat: Text.PlainText
            objectName: "message"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: DisplayScale.w(300)
            text: Design.tr("dialogConnectMessage")
            color: root.textColor
            font: Design.text("small_2")
            lineHeightMode: Text.ProportionalHeight
            lineHeight: Design.lineHeight("small_2")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        WidgetAppField {
            id: code
            objectName: "codeField"
            Layout.fillWidth: true
            Layout.preferredWidth: DisplayScale.w(300)
            focus: true
            hintText: Design.tr("dialogConnectFieldHint")
            labelText: Design.tr("dialogConnectErrorCode")
            labelVisible: root.model.wrongCode
            error: root.model.wrongCode
            text: root.model.code
            onEdited: function(text) { root.model.code = text }
            // A scanner ends the code with Enter: that presses the button.
            onAccepted: accept.handleTap()
        }

        WidgetAppButton {
            id: accept
            objectName: "acceptButton"
            Layout.fillWidth: true
            Layout.minimumWidth: DisplayScale.w(240)
            Layout.topMargin: DisplayScale.h(8)
            enabled: root.model.canSubmit
            text: Design.tr("dialogConnectButton")
            task: root.model.connectTask
        }
    }
}
