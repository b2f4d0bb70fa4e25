import QtQuick
import Vitrel.Ui

// Between orders: the greeting pictures full screen in an endless pager that advances by itself
// every 6 seconds (counted from the last page change, by hand or automatic), with the slide
// indicator 20 v above the bottom. A picture that fails to load is reported, recorded and left
// out; without pictures the screen draws nothing.
Item {
    id: root

    readonly property WidgetIdleModel model: idleModel
    // Pages the pager can hold; the automatic advance keeps the page below twice the count.
    readonly property int pageLimit: 1000000
    // The animated step's length (shorter in the benchmark).
    property int transitionDuration: 500

    function debugPayload() { return idleModel.debugPayload() }

    WidgetIdleModel {
        id: idleModel
        onAdvance: function(jumpTo, animateTo) {
            if (pager.width <= 0) return
            pager.cancelFlick()
            toPage.stop()
            if (jumpTo >= 0) pager.contentX = pager.originX + jumpTo * pager.width
            toPage.from = pager.contentX
            toPage.to = pager.originX + animateTo * pager.width
            toPage.start()
            pager.shownPage = animateTo
        }
    }

    WidgetAppScaffold {
        objectName: "HomeScreen_ScaffoldKey"
        anchors.fill: parent
        visible: idleModel.count > 0
        backgroundColor: Design.pick(Design.colors.plain_1, Design.colors.basic_3, Design.colors.general)

        ListView {
            id: pager
            objectName: "idlePager"
            anchors.fill: parent
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            boundsBehavior: Flickable.StopAtBounds
            cacheBuffer: 0
            interactive: idleModel.count > 0
            // No pages before the pager has a size: pages of no width would never fill it.
            model: idleModel.count > 0 && width > 0 && height > 0 ? root.pageLimit : 0

            readonly property real page: width > 0 ? (contentX - originX) / width : 0
            onPageChanged: idleModel.setPosition(page)
            // A new window size keeps the page that was shown.
            property int shownPage: 0
            onMovementEnded: shownPage = Math.round(page)
            onWidthChanged: {
                toPage.stop()
                if (count > 0) contentX = originX + shownPage * width
            }

            NumberAnimation {
                id: toPage
                target: pager
                property: "contentX"
                duration: root.transitionDuration
                easing.type: Easing.InOutCubic
            }

            delegate: Item {
                id: slide
                required property int index
                readonly property string url: idleModel.count > 0
                    ? idleModel.images[((index % idleModel.count) + idleModel.count) % idleModel.count]
                    : ""
                width: pager.width
                height: pager.height

                // The one place this screen names a network picture.
                Image {
                    id: picture
                    objectName: "idleImage"
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    cache: true
                    sourceSize: Qt.size(pager.width, pager.height)
                    source: Pictures.source(slide.url)
                    onStatusChanged: {
                        if (status === Image.Error)
                            idleModel.reportFailure(slide.url, "Failed show ", "the picture could not be loaded", false)
                    }
                }

                // The error placeholder: an empty box that reports too.
                Loader {
                    active: picture.status === Image.Error
                    sourceComponent: Item {
                        Component.onCompleted: idleModel.reportFailure(slide.url, "errorWidget ",
                                                                       "the picture could not be loaded", true)
                    }
                }
            }
        }

        WidgetSlideIndicator {
            objectName: "slideIndicator"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: DisplayScale.h(20)
            kind: idleModel.indicatorKind
            count: idleModel.count
            current: idleModel.currentIndex
            label: idleModel.indicatorLabel
        }
    }
}
