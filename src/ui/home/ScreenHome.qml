import QtQuick
import QtQuick.Window
import Vitrel.Ui

// The only full screen: the two-panel frame (greeting column left, order right) in the
// application scaffold. After its first frame it runs the link check.
DebugOverlay {
    id: root

    property bool checkStarted: false

    payloadProvider: function() { return model.debugPayload() }

    ScreenHomeModel {
        id: model
        onRevisionChanged: model.logScreenParams(root.width, root.height)
    }

    Connections {
        target: root.Window.window
        enabled: !root.checkStarted
        function onFrameSwapped() {
            if (root.checkStarted) return
            root.checkStarted = true
            model.checkConfig()
        }
    }

    WidgetAppScaffold {
        objectName: "HomeScreen_ScaffoldKey"
        anchors.fill: parent
        backgroundColor: Design.color("plain_1", "basic_3", "general")
        statusBarColor: Design.color("plain_1", "plain_1", "general")

        Row {
            anchors.fill: parent

            Rectangle {
                id: greetingPanel
                objectName: "greetingPanel"
                width: parent.width * model.leftShare
                height: parent.height
                color: Design.color("basic_1")
            }

            Item {
                objectName: "orderPanel"
                width: parent.width - greetingPanel.width
                height: parent.height
            }
        }

        TapHandler {
            onTapCountChanged: if (tapCount === 2) model.onDoubleTap()
        }
    }
}
