import QtQuick
import Vitrel.Ui

// One promotion's page: its picture (or the stub), the tags as labels and the fitted name, laid
// out per preset (basic: labels and name over the picture; classic: toned picture in a thin
// frame, labels on the right, centred name; modern: darkened top, corner frame, name then
// stacked labels).
Item {
    id: root

    property string name
    property var tags: []
    property string imageUrl
    property bool singlePromotion: false
    property WidgetPromoBarModel bar

    Accessible.name: root.name

    Loader {
        anchors.fill: parent
        sourceComponent: Design.pick(basicLayout, classicLayout, modernLayout)
    }

    Component {
        id: basicLayout

        Item {
            PromoPicture {
                anchors.fill: parent
                url: root.imageUrl
                bar: root.bar
            }

            Item {
                anchors.fill: parent
                anchors.leftMargin: DisplayScale.w(20)
                anchors.rightMargin: DisplayScale.w(20)

                Row {
                    id: basicLabels
                    y: DisplayScale.h(20)
                    spacing: DisplayScale.w(5)

                    Repeater {
                        model: root.tags

                        Rectangle {
                            id: chip
                            required property string modelData
                            required property int index
                            height: DisplayScale.h(20)
                            width: chipText.implicitWidth + 2 * DisplayScale.w(5)
                            radius: 4
                            color: chip.index === 0 ? Design.colors.general : Design.colors.basic_3

                            DesignText {
                                id: chipText
                                anchors.centerIn: parent
                                textStyle: Design.styles.small
                                color: Design.colors.basic_1
                                text: chip.modelData
                            }
                        }
                    }
                }

                WidgetPromoName {
                    objectName: "promoName"
                    readonly property real boxTop: basicLabels.y + basicLabels.height + DisplayScale.h(10)
                    readonly property real boxBottom: 20 + (root.singlePromotion ? 0 : 40)
                    x: -overhang
                    y: boxTop - overhang
                    width: parent.width + 2 * overhang
                    height: Math.max(0, parent.height - boxTop - boxBottom) + 2 * overhang
                    name: root.name
                    lineLimit: 3
                }
            }
        }
    }

    Component {
        id: classicLayout

        Rectangle {
            color: Design.colors.plain_1

            PromoPicture {
                anchors.fill: parent
                url: root.imageUrl
                bar: root.bar
            }

            WidgetPromoImageToneClassic { anchors.fill: parent }

            // The thin frame, open in the middle of the bottom edge.
            Item {
                anchors.fill: parent
                readonly property color lineColor: Design.colors.secondary

                Rectangle {
                    x: DisplayScale.w(20); y: DisplayScale.h(20)
                    width: parent.width - 2 * DisplayScale.w(20); height: DisplayScale.h(1.5)
                    color: parent.lineColor
                }
                Rectangle {
                    x: DisplayScale.w(20); y: DisplayScale.h(20)
                    width: DisplayScale.w(1.5); height: parent.height - 2 * DisplayScale.h(20)
                    color: parent.lineColor
                }
                Rectangle {
                    x: parent.width - DisplayScale.w(20) - width; y: DisplayScale.h(20)
                    width: DisplayScale.w(1.5); height: parent.height - 2 * DisplayScale.h(20)
                    color: parent.lineColor
                }
                Rectangle {
                    x: DisplayScale.w(20); y: parent.height - DisplayScale.h(20) - height
                    width: DisplayScale.w(100); height: DisplayScale.h(1.5)
                    color: parent.lineColor
                }
                Rectangle {
                    x: parent.width - 20 - width; y: parent.height - 20 - height
                    width: DisplayScale.w(100); height: DisplayScale.h(1.5)
                    color: parent.lineColor
                }
            }

            Item {
                anchors.fill: parent
                anchors.leftMargin: DisplayScale.w(20)
                anchors.rightMargin: DisplayScale.w(20)

                Row {
                    id: classicLabels
                    anchors.right: parent.right
                    anchors.rightMargin: 15
                    y: DisplayScale.h(30) + DisplayScale.h(5)
                    spacing: DisplayScale.w(5)

                    Repeater {
                        model: root.tags

                        Rectangle {
                            id: classicChip
                            required property string modelData
                            required property int index
                            height: 20
                            width: classicChipText.implicitWidth + 10
                            color: classicChip.index === 0 ? Design.colors.general : Design.colors.basic_3

                            DesignText {
                                id: classicChipText
                                anchors.centerIn: parent
                                textStyle: Design.styles.small.scaled(1 / DisplayScale.f(1))
                                color: Design.hasDesignColor("banner_label_text_color")
                                       ? Design.designColor("banner_label_text_color") : Design.colors.basic_2
                                text: classicChip.modelData
                            }
                        }
                    }
                }

                WidgetPromoName {
                    objectName: "promoName"
                    readonly property real boxTop: DisplayScale.h(30) + DisplayScale.h(5) + 20 + DisplayScale.h(25)
                    x: 25 - overhang
                    y: boxTop - overhang
                    width: parent.width - 50 + 2 * overhang
                    height: Math.max(0, parent.height - boxTop) + 2 * overhang
                    name: root.name
                    lineLimit: 3
                }
            }
        }
    }

    Component {
        id: modernLayout

        Item {
            PromoPicture {
                anchors.fill: parent
                anchors.margins: 10
                url: root.imageUrl
                bar: root.bar
            }

            // The darkened top: black at the top edge, gone at 63/110 of the height.
            Rectangle {
                x: 10; y: 10
                width: parent.width - 20
                height: (parent.height - 20) * 63 / 110
                gradient: Gradient {
                    GradientStop { position: 0; color: "black" }
                    GradientStop { position: 1; color: "transparent" }
                }
            }

            Item {
                anchors.fill: parent
                readonly property color barColor: Design.colors.basic_2

                Rectangle { x: 0; y: 0; width: 45; height: 2; color: parent.barColor }
                Rectangle { x: parent.width - width; y: 0; width: 45; height: 2; color: parent.barColor }
                Rectangle { x: 0; y: 0; width: 2; height: parent.height; color: parent.barColor }
                Rectangle { x: parent.width - width; y: 0; width: 2; height: parent.height; color: parent.barColor }
                Rectangle { x: 0; y: parent.height - height; width: 20; height: 1.5; color: parent.barColor }
                Rectangle { x: parent.width - width; y: parent.height - height; width: 20; height: 2; color: parent.barColor }
            }

            Item {
                id: modernContent
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20

                WidgetPromoName {
                    id: modernName
                    objectName: "promoName"
                    x: 35 - overhang
                    y: DisplayScale.h(20) - overhang
                    width: parent.width - 70 + 2 * overhang
                    height: parent.height * 0.45 + 2 * overhang
                    name: root.name
                    lineLimit: 2
                }

                Column {
                    y: modernName.y + modernName.overhang + modernName.contentHeight + 10
                    width: parent.width
                    height: parent.height - y - 30
                    spacing: DisplayScale.h(6)
                    clip: true

                    Repeater {
                        model: root.tags

                        Rectangle {
                            id: modernLabel
                            required property string modelData
                            required property int index
                            readonly property color tone: modernLabel.index === 0 ? Design.colors.general : Design.colors.secondary
                            height: 30
                            width: Math.min(modernContent.width, modernText.implicitWidth + 20)
                            color: "transparent"
                            border.width: 2
                            border.color: modernLabel.tone

                            DesignText {
                                id: modernText
                                x: 10
                                y: 6
                                width: parent.width - 20
                                height: parent.height - 12
                                textStyle: Design.styles.small_2.scaled(1 / DisplayScale.f(1))
                                color: modernLabel.index === 0 ? Design.colors.general
                                       : Design.hasDesignColor("banner_label_text_color")
                                         ? Design.designColor("banner_label_text_color") : Design.colors.secondary
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                text: Design.upper(modernLabel.modelData)
                            }
                        }
                    }
                }
            }
        }
    }
}
