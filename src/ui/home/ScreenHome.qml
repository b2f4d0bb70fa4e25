import QtQuick
import Vitrel.Ui

// The only full screen. Between orders (order closed, greeting pictures left) the idle slot
// fills it; otherwise the two-panel frame: greeting column left (greeting slot, promotions bar
// slot), order panel right, and the payment card over both while the guest pays. After its
// first frame it runs the link check. A double tap anywhere on the two panels shows the
// settings icon in the order title for 5 seconds.
DebugOverlay {
    id: root

    property bool checkStarted: false
    readonly property ScreenHomeModel model: homeModel

    // While the carousel is shown, its own payload.
    payloadProvider: function() {
        return idleLoader.item ? idleLoader.item.debugPayload() : homeModel.debugPayload()
    }

    ScreenHomeModel {
        id: homeModel
        onRevisionChanged: screenParams.restart()
    }

    // One "ScreenParams" line per rebuild and per change of size, once the window has one (a
    // resize changes width and height in turn: the two make one line).
    onWidthChanged: screenParams.restart()
    onHeightChanged: screenParams.restart()
    Timer {
        id: screenParams
        interval: 0
        onTriggered: if (root.width > 0 && root.height > 0)
                         homeModel.logScreenParams(root.width, root.height)
    }

    Connections {
        target: root.Window.window
        enabled: !root.checkStarted
        function onFrameSwapped() {
            if (root.checkStarted) return
            root.checkStarted = true
            // On the next turn: the check may open a dialog, which is no part of this frame.
            linkCheck.start()
        }
    }
    Timer {
        id: linkCheck
        interval: 0
        onTriggered: homeModel.checkConfig()
    }

    // What a slot shows is loaded by file when the slot first needs it: the home screen's own
    // start does not load the carousel, the client card, the promotions bar and the payment card.

    // Between orders the idle carousel fills the screen (made anew each time it is shown).
    Loader {
        id: idleLoader
        objectName: "idleSlot"
        anchors.fill: parent
        active: homeModel.showIdle
        visible: active
        source: "../idle/WidgetIdle.qml"
    }

    WidgetAppScaffold {
        id: scaffold
        objectName: "HomeScreen_ScaffoldKey"
        anchors.fill: parent
        visible: !homeModel.showIdle
        backgroundColor: Design.pick(Design.colors.plain_1, Design.colors.basic_3, Design.colors.general)
        statusBarColor: Design.pick(Design.colors.plain_1, Design.colors.plain_1, Design.colors.general)

        Row {
            anchors.fill: parent

            Rectangle {
                id: greetingPanel
                objectName: "greetingPanel"
                width: parent.width * homeModel.leftShare
                height: parent.height
                color: Design.colors.basic_1

                // The greeting card: the loyalty client's, or the anonymous one.
                Loader {
                    id: greetingSlot
                    objectName: "greetingSlot"
                    property bool forClient: homeModel.showClient
                    x: DisplayScale.w(20)
                    y: DisplayScale.h(20)
                    width: parent.width - 2 * DisplayScale.w(20)
                    source: forClient ? "../greeting/WidgetClient.qml" : "../greeting/WidgetAnonym.qml"
                }

                // The promotions bar, at the bottom of the remaining height.
                Item {
                    objectName: "promoBarSlot"
                    visible: homeModel.showPromoBar
                    anchors.top: greetingSlot.bottom
                    anchors.topMargin: DisplayScale.h(20)
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: DisplayScale.h(20)
                    x: DisplayScale.w(20)
                    width: parent.width - 2 * DisplayScale.w(20)

                    // Made with the first promotion or recommendation of an order.
                    Loader {
                        anchors.fill: parent
                        active: homeModel.showPromoBar
                        source: "../promo/WidgetPromoBar.qml"
                    }
                }
            }

            WidgetOrder {
                objectName: "orderPanel"
                width: parent.width - greetingPanel.width
                height: parent.height
                settingsIconVisible: homeModel.settingsIconVisible
                backgroundColor: scaffold.backgroundColor
                // The debug icon: 40 wide, 4 from the edges of the bottom-right corner.
                bottomClearance: root.iconEnabled ? 48 : 0
            }
        }

        // Made when the guest starts paying, gone again after the thank-you.
        Loader {
            objectName: "paymentSlot"
            anchors.fill: parent
            active: homeModel.showPayment
            source: "DialogPayment.qml"
        }

        // Above everything of the two panels, so that it sees every press first (a touch
        // arrives as a press too). It never takes a press: the list, the settings icon and the
        // payment card below get theirs. Two presses close in time and place are a double tap.
        MouseArea {
            objectName: "doubleTapLayer"
            anchors.fill: parent
            z: 10

            property real lastPressAt: 0
            property point lastPressPoint

            onPressed: function(mouse) {
                mouse.accepted = false
                const now = Date.now()
                const near = Math.abs(mouse.x - lastPressPoint.x) <= Qt.styleHints.startDragDistance * 4
                          && Math.abs(mouse.y - lastPressPoint.y) <= Qt.styleHints.startDragDistance * 4
                if (lastPressAt > 0 && now - lastPressAt <= Qt.styleHints.mouseDoubleClickInterval && near) {
                    lastPressAt = 0
                    homeModel.onDoubleTap()
                    return
                }
                lastPressAt = now
                lastPressPoint = Qt.point(mouse.x, mouse.y)
            }
        }
    }
}
