import QtQuick
import Vitrel.Ui

// Stands in for a dish picture: the brand's placeholder filling the space, or the built-in stub
// at the given width.
Item {
    id: root

    property real placeholderWidth: DisplayScale.w(120)

    implicitWidth: placeholderWidth
    implicitHeight: placeholderWidth

    DishPlaceholderModel { id: placeholder }

    Image {
        anchors.fill: parent
        visible: placeholder.fromDesign
        source: placeholder.fromDesign ? placeholder.source : ""
        fillMode: Image.PreserveAspectCrop
        sourceSize.width: width
        sourceSize.height: height
    }

    TintedSvg {
        visible: !placeholder.fromDesign
        anchors.centerIn: parent
        width: root.placeholderWidth
        height: implicitWidth > 0 ? width * implicitHeight / implicitWidth : width
        source: placeholder.fromDesign ? "" : placeholder.source
    }
}
