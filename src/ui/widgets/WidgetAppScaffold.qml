import QtQuick

// The full-screen page frame of the home and idle screens: a background colour and the body.
// The on-screen keyboard never resizes it. The status-bar colour only matters on platforms with
// a system status bar, which the display's platforms do not have.
Rectangle {
    id: root

    default property alias body: holder.data
    property color backgroundColor: "white"
    property color statusBarColor: backgroundColor

    color: backgroundColor

    Item {
        id: holder
        anchors.fill: parent
    }
}
