import QtQuick
import Vitrel.Ui

// The application root: one full-screen window with the main navigator's stack, the toast
// host over it, the link status mark in a corner and the progress overlay above everything;
// design changes cross-fade over 200 ms. The mark, the overlay and the toast are made when they
// are first shown: the first frame makes none of them. The display scale follows the window's size.
Window {
    id: window

    objectName: "appRoot"
    title: "Vitrel"
    width: 1024
    height: 768
    visible: true
    visibility: Window.FullScreen
    color: "black"

    // Sizes given while the window is made (width, then height) are one change.
    property bool made: false

    function updateScale() {
        if (made && width > 0 && height > 0)
            ScaleSource.updateWindow(width, height, Screen.devicePixelRatio)
    }

    onWidthChanged: updateScale()
    onHeightChanged: updateScale()

    Component.onCompleted: {
        made = true
        updateScale()
        ToolsNavigator.mounted = true
    }

    // The design mock-up overlay (off unless switched on on the debug screen).
    WidgetToolsFigma {
        anchors.fill: parent
        NavigatorView {
            anchors.fill: parent
        }
    }

    // The link status mark exists only while the link is down.
    Loader {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: DisplayScale.h(8)
        active: LinkStatus.down
        source: "LinkStatusMark.qml"
    }

    // The progress overlay is made when a request first asks for it and kept from then on.
    Loader {
        anchors.fill: parent
        active: false
        readonly property bool wanted: ToolsProgressIndicator.shown
        onWantedChanged: if (wanted) active = true
        Component.onCompleted: if (wanted) active = true
        source: "ProgressOverlay.qml"
    }

    // Above everything, so that the whole picture cross-fades on a design change.
    ThemeCrossFade {
        anchors.fill: parent
    }

    // The system back action: the overlay's cancel first, then the navigator's.
    Shortcut {
        sequences: [StandardKey.Back, "Esc"]
        context: Qt.ApplicationShortcut
        onActivated: {
            if (ToolsProgressIndicator.shown) ToolsProgressIndicator.cancel()
            else ToolsNavigator.back()
        }
    }
}
