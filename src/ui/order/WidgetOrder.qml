import QtQuick
import Vitrel.Ui

// The right panel of the home screen: the title bar (order number, settings icon on demand),
// the order list with its common price column, the loyalty cards and the summary. The list
// scrolls to its end after every update, so the newest lines are in view.
Rectangle {
    id: root

    property bool settingsIconVisible: false
    // What lies under the panel (the home screen's background): texts are made readable on it.
    property color backgroundColor: Design.pick(Design.colors.plain_1, Design.colors.basic_3,
                                                Design.colors.general)
    // Height kept free at the bottom for what lies over the panel's bottom-right corner (the
    // debug icon): the total is never drawn under it.
    property real bottomClearance: 0
    readonly property WidgetOrderModel model: orderModel

    color: "transparent"

    onSettingsIconVisibleChanged: orderModel.remeasure()
    // Shown for the first time with an order already long: its end is in view too.
    Component.onCompleted: list.scrollPending = true

    WidgetOrderModel {
        id: orderModel
        window: root.Window.window
        onUpdated: list.scrollPending = true
    }

    Rectangle {
        id: titleBar
        objectName: "orderTitleBar"
        width: parent.width
        height: DisplayScale.h(80)
        color: Design.colors.general

        DesignText {
            id: titleText
            objectName: "orderTitle"
            anchors.left: parent.left
            anchors.leftMargin: DisplayScale.w(20)
            anchors.right: settingsIcon.visible ? settingsIcon.left : parent.right
            anchors.rightMargin: settingsIcon.visible ? DisplayScale.w(16) : DisplayScale.w(20)
            anchors.verticalCenter: parent.verticalCenter
            textStyle: Design.styles.name
            color: Design.readableOn(Design.colors.basic_3, titleBar.color)
            elide: Text.ElideRight
            text: orderModel.titleText
        }

        // Made with the first double tap and kept from then on.
        Loader {
            id: settingsIcon
            visible: root.settingsIconVisible
            anchors.right: parent.right
            anchors.rightMargin: DisplayScale.w(20)
            anchors.verticalCenter: parent.verticalCenter
            readonly property bool wanted: root.settingsIconVisible
            function make() {
                if (wanted && !item) setSource("WidgetOrderSettingsIcon.qml", { model: orderModel })
            }
            onWantedChanged: make()
            Component.onCompleted: make()
        }
    }

    Item {
        id: body
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: DisplayScale.w(20)
        anchors.rightMargin: DisplayScale.w(15)
        anchors.topMargin: DisplayScale.h(20)
        anchors.bottomMargin: Math.max(DisplayScale.h(20), root.bottomClearance)

        // Only the rows in view (and a small margin around them) exist as items: a long order
        // costs no more to draw than a short one. The price column is measured by the model,
        // so no row has to exist to be measured.
        ListView {
            id: list
            objectName: "orderList"
            anchors.top: parent.top
            anchors.bottom: loyalty.top
            anchors.bottomMargin: DisplayScale.h(20)
            width: parent.width
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            cacheBuffer: Math.round(DisplayScale.h(120))
            reuseItems: true
            currentIndex: -1
            model: orderModel.lines
            delegate: WidgetOrderItem {
                width: list.width - DisplayScale.w(5)
                backgroundColor: root.backgroundColor
                columnWidth: orderModel.priceWidth.columnWidth
            }

            property bool scrollPending: false

            // The end is found by going there (rows not made yet have only estimated heights),
            // then the list goes back and scrolls to it.
            function scrollToEnd() {
                scrollPending = false
                // Already on its way: the scroll ends exactly at the end as it is then (see
                // onFinished). Restarting it would go to the end and back once more, making and
                // dropping rows at both places, and a run of updates would keep it from ever
                // arriving.
                if (toEnd.running) return
                // Already showing its end (a line changed in place): nothing to move.
                if (atYEnd) return
                const from = contentY
                positionViewAtEnd()
                const to = contentY
                if (to === from) return
                contentY = from
                toEnd.from = from
                toEnd.to = to
                toEnd.start()
            }

            NumberAnimation {
                id: toEnd
                target: list
                property: "contentY"
                duration: 100
                easing.type: Easing.InBounce
                // Rows made on the way may differ from the estimate, and lines may have come
                // meanwhile: end exactly at the end, and look again after the next frame (rows
                // made by the jump can move the end once more).
                onFinished: {
                    if (list.atYEnd) return
                    list.positionViewAtEnd()
                    list.scrollPending = true
                }
            }

            // A hidden panel (the idle screen is up) is not laid out: its end is only known once
            // it is shown, so the scroll waits for a frame with the list visible.
            Connections {
                target: root.Window.window
                enabled: list.scrollPending
                function onFrameSwapped() { if (list.visible) list.scrollToEnd() }
            }
        }

        // A row cut by the list's top edge after the scroll to the end would leave bits of its
        // glyphs (the feet of a "Д") as stray dots: the edge fades into the background.
        Rectangle {
            objectName: "orderListTopFade"
            anchors.top: list.top
            width: list.width
            height: DisplayScale.h(24)
            visible: list.contentY > list.originY
            gradient: Gradient {
                GradientStop { position: 0; color: root.backgroundColor }
                GradientStop { position: 1; color: Design.withAlpha(root.backgroundColor, 0) }
            }
        }

        Item {
            id: loyalty
            objectName: "loyaltyBlock"
            anchors.bottom: summary.top
            anchors.bottomMargin: visible ? DisplayScale.h(20) : 0
            width: parent.width
            visible: orderModel.loyaltyEnabled
            height: visible ? DisplayScale.h(90) : 0

            // The cards are made with the first order that has loyalty and kept from then on
            // (hidden with the block): the empty panel of the first frame never makes them.
            Loader {
                anchors.fill: parent
                readonly property bool wanted: orderModel.loyaltyEnabled
                function make() {
                    if (wanted && !item) setSource("WidgetOrderLoyalty.qml", { model: orderModel })
                }
                onWantedChanged: make()
                Component.onCompleted: make()
            }
        }

        WidgetOrderSummary {
            id: summary
            objectName: "orderSummary"
            anchors.bottom: parent.bottom
            width: parent.width
            model: orderModel
            backgroundColor: root.backgroundColor
        }
    }
}
