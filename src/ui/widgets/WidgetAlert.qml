import QtQuick
import QtQuick.Layouts
import Vitrel.Ui

// The standard alert card: error label, title, message, one or two buttons. Decisions come from
// the model; this file only lays them out.
Item {
    id: root

    required property WidgetAlertModel model

    signal closeRequested(var value)

    readonly property color textColor: Design.color("basic_3", "basic_1", "basic_3")

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Connections {
        target: root.model
        function onCloseRequested(value) { root.closeRequested(value) }
    }

    ColumnLayout {
        id: column
        width: root.width
        spacing: DisplayScale.h(16)

        // The error label sits above the title, except in the basic preset (below it).
        Loader {
            objectName: "errorLabelAbove"
            active: root.model.isError && !root.model.errorBelowTitle
            visible: active
            Layout.alignment: Qt.AlignHCenter
            sourceComponent: errorLabel
        }

        Text {
            textFormat: Text.PlainText
            objectName: "title"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.min(implicitWidth, DisplayScale.w(360))
            Layout.maximumWidth: DisplayScale.w(360)
            text: root.model.titleText
            color: root.textColor
            font: Design.text("medium")
            lineHeightMode: Text.ProportionalHeight
            lineHeight: Design.lineHeight("medium")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 8
            elide: Text.ElideRight
        }

        Loader {
            objectName: "errorLabelBelow"
            active: root.model.isError && root.model.errorBelowTitle
            visible: active
            Layout.alignment: Qt.AlignHCenter
            sourceComponent: errorLabel
        }

        Text {
            textFormat: Text.PlainText
            objectName: "message"
            visible: root.model.hasMessage
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: DisplayScale.w(300)
            text: root.model.messageText
            color: root.textColor
            font: Design.text("small_2")
            lineHeightMode: Text.ProportionalHeight
            lineHeight: Design.lineHeight("small_2")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        WidgetAppButton {
            objectName: "primaryButton"
            Layout.fillWidth: true
            Layout.minimumWidth: DisplayScale.w(240)
            Layout.topMargin: DisplayScale.h(8)
            text: root.model.buttonText
            action: function() { root.model.tapPrimary() }
        }

        Loader {
            objectName: "secondaryButton"
            active: root.model.hasSecondaryButton
            visible: active
            Layout.fillWidth: true
            sourceComponent: root.model.secondaryOutlined ? outlined : filled
        }
    }

    Component {
        id: errorLabel
        Text {
            textFormat: Text.PlainText
            objectName: "errorLabel"
            text: root.model.errorText
            color: Design.color("error")
            font: Design.text("small", "small", "small_2")
            horizontalAlignment: Text.AlignHCenter
        }
    }

    Component {
        id: outlined
        WidgetAppButtonSecondary {
            text: root.model.secondaryButtonText
            borderColor: root.textColor
            textColor: root.textColor
            action: function() { root.model.tapSecondary() }
        }
    }

    Component {
        id: filled
        WidgetAppButton {
            text: root.model.secondaryButtonText
            action: function() { root.model.tapSecondary() }
        }
    }
}
