import QtQuick
import Vitrel.Ui

// The application's progress overlay: the design's dimming colour over the whole screen with
// the designed busy indicator in the middle.
Rectangle {
    color: Design.dimColor

    WidgetAppProgressIndicator {
        anchors.centerIn: parent
    }
}
