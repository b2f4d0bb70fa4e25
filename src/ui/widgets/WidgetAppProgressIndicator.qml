import QtQuick
import Vitrel.Ui

// The busy indicator: the brand's preloader picture when the design names one, otherwise four
// dots in a 2 x 2 square turning once per second.
Item {
    id: root

    readonly property real dot: DisplayScale.f(12)
    readonly property real gap: DisplayScale.f(6)

    implicitWidth: loader.implicitWidth
    implicitHeight: loader.implicitHeight

    PreloaderModel {
        id: preloader
        // A new design may bring a picture that draws: the dots were only a stand-in.
        onChoiceChanged: root.rasterFailed = false
    }

    property bool rasterFailed: false

    Loader {
        id: loader
        anchors.centerIn: parent
        sourceComponent: {
            switch (preloader.kind) {
            case PreloaderModel.Raster: return root.rasterFailed ? dots : raster
            case PreloaderModel.Svg: return svg
            case PreloaderModel.Nothing: return null
            default: return dots
            }
        }
    }

    Component {
        id: dots
        Item {
            objectName: "dots"
            implicitWidth: 2 * root.dot + root.gap
            implicitHeight: implicitWidth

            Grid {
                columns: 2
                spacing: root.gap
                Repeater {
                    model: 4
                    Rectangle {
                        width: root.dot
                        height: root.dot
                        radius: Design.isModern ? 0 : 999
                        color: Design.color("general", "general", "secondary")
                    }
                }
            }

            RotationAnimation on rotation {
                from: 0; to: 360; duration: 1000
                loops: Animation.Infinite
            }
        }
    }

    Component {
        id: raster
        Image {
            objectName: "raster"
            source: preloader.source
            onStatusChanged: if (status === Image.Error) root.rasterFailed = true
        }
    }

    Component {
        id: svg
        TintedSvg {
            objectName: "svg"
            source: preloader.source
        }
    }
}
