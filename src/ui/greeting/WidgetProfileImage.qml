import QtQuick
import Vitrel.Ui

// The client's picture in a circle, or the placeholder when there is none or it fails to load:
// the built-in figure tinted basic_1 on general, or the brand's configured picture on basic_1.
Item {
    id: root

    property real size: DisplayScale.f(50)
    property string imageUrl: ""
    // The colour around the circle (the card's background): corners outside the circle are
    // covered with it.
    property color surroundColor: Design.colors.plain_1

    readonly property bool showsPhoto: imageUrl !== "" && photo.status !== Image.Error

    width: size
    height: size

    WidgetProfileImageModel { id: placeholder }

    Rectangle {
        objectName: "profilePlaceholder"
        anchors.fill: parent
        visible: !root.showsPhoto
        radius: width / 2
        color: placeholder.builtIn ? Design.colors.general : Design.colors.basic_1

        TintedSvg {
            visible: placeholder.builtIn
            anchors.fill: parent
            source: Qt.resolvedUrl("icons/profile_male.svg")
            color: Design.colors.basic_1
        }

        Image {
            visible: !placeholder.builtIn
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            sourceSize.width: root.size
        sourceSize.height: root.size
            source: placeholder.builtIn || root.showsPhoto ? "" : placeholder.placeholderSource
        }
    }

    // The one place this card names a network picture.
    Image {
        id: photo
        objectName: "profilePhoto"
        anchors.fill: parent
        visible: root.showsPhoto
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        sourceSize.width: root.size
        sourceSize.height: root.size
        source: Pictures.source(root.imageUrl)
    }

    // A ring in the surrounding colour whose inner edge is the circle.
    Rectangle {
        readonly property real ring: Math.ceil(root.size * 0.22)
        anchors.centerIn: parent
        width: root.size + 2 * ring
        height: width
        radius: width / 2
        color: "transparent"
        border.width: ring
        border.color: root.surroundColor
    }
}
