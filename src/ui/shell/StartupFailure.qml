import QtQuick

// Shown instead of the screens when the start-up failed: the process stays up and says why.
Window {
    id: window

    required property string message

    objectName: "startupFailure"
    title: "Vitrel"
    width: 1024
    height: 768
    visible: true
    visibility: Window.FullScreen
    color: "#202020"


    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 720)
        spacing: 24

        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: "Дисплей не запустился"
            color: "white"
            font.family: "Roboto"
            font.pixelSize: 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Text {
            textFormat: Text.PlainText
            objectName: "failureMessage"
            width: parent.width
            text: window.message
            color: "#d8d8d8"
            font.family: "Roboto"
            font.pixelSize: 18
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: "Подробности — в журнале программы."
            color: "#a0a0a0"
            font.family: "Roboto"
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
