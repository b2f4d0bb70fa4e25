import QtQuick
import Vitrel.Ui

// The settings icon of the order title bar (shown for a while after a double tap): a tap asks
// for the settings PIN, then opens the connect or status dialog.
WidgetAppIcon {
    required property WidgetOrderModel model

    objectName: "settingsIcon"
    iconWidth: DisplayScale.w(32)
    source: Qt.resolvedUrl("icons/settings.32.svg")
    color: Design.readableOn(Design.colors.basic_1, Design.colors.general)
    onTapped: model.onTapSettings()
}
