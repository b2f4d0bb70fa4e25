import QtQuick
import Vitrel.Ui

// The theme change animation of the application root: when the design or its colour theme
// changes, the window's picture from just before the change lies over the redrawn window and
// fades out over 200 ms, so every screen's colours cross-fade without each screen animating
// them. It takes no input and is gone when the fade ends.
ThemeSnapshot {
    id: root

    objectName: "themeCrossFade"
    visible: holding
    opacity: 0

    Connections {
        target: DesignSource
        function onAboutToChange() {
            if (!root.capture()) return
            root.opacity = 1
            fade.restart()
        }
    }

    NumberAnimation {
        id: fade
        target: root
        property: "opacity"
        from: 1
        to: 0
        duration: 200
        onFinished: root.release()
    }
}
