import QtQuick
import Vitrel.Ui

// The promotions bar: a pager without an end either way over the recommendation groups and the
// promotions of the current order, advancing by itself every 6 seconds (restarted by every page
// change, also a swipe), with the slide indicator at the bottom. Pages show item page mod n;
// the pager starts at page 10 × n.
Item {
    id: root

    objectName: "promoBar"

    readonly property WidgetPromoBarModel model: barModel
    /// The page at the viewport's position (whole pages).
    readonly property int currentPage: pager.page
    /// The item nearest to the middle of the viewport.
    readonly property int currentIndex: barModel.indexForPosition(pager.position)

    readonly property real pageInsetH: Design.isModern ? DisplayScale.w(20) : 0
    readonly property real pageInsetV: Design.isModern ? DisplayScale.h(20) : 0
    readonly property real squareWidth: Math.max(0, Math.min(barModel.contentSide, root.width - 2 * root.pageInsetH))
    readonly property real squareHeight: Math.max(0, Math.min(barModel.contentSide, root.height - 2 * root.pageInsetV))
    readonly property real groupBottom: barModel.indicatorGap + 20 + DisplayScale.h(20)
    readonly property size groupBox: Qt.size(root.squareWidth, Math.max(0, root.squareHeight - root.groupBottom))

    visible: barModel.count > 0
    onGroupBoxChanged: barModel.setContentBox(root.groupBox.width, root.groupBox.height)
    Component.onCompleted: barModel.setContentBox(root.groupBox.width, root.groupBox.height)

    WidgetPromoBarModel { id: barModel }

    // One automatic advance: back to the middle of the pages when far from it (the same item
    // stays on screen), then on to the next page.
    function advance() {
        const step = barModel.advance(pager.position)
        if (step["to"] < 0 || pager.width <= 0 || pager.moving) return
        if (step["jump"] >= 0) pager.positionViewAtIndex(step["jump"], ListView.Beginning)
        slide.from = pager.contentX
        slide.to = pager.originX + step["to"] * pager.width
        slide.restart()
    }

    function itemFor(index, revision) { return barModel.item(index) }

    function keepPage() {
        if (pager.width <= 0 || pager.moving || slide.running) return
        const target = barModel.count <= 1 ? 0
                     : pager.lastPage > 0 ? barModel.recentred(pager.lastPage) : barModel.startPage
        if (pager.position !== target) pager.positionViewAtIndex(target, ListView.Beginning)
    }

    ListView {
        id: pager
        objectName: "keyPager"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.StopAtBounds
        interactive: barModel.count > 1
        clip: true
        cacheBuffer: 0
        // No pages before the bar has a width: zero-wide pages would all fit into the view.
        model: width >= 1 ? barModel.pageCount : 0

        readonly property real position: width > 0 ? (contentX - originX) / width : 0
        readonly property int page: Math.round(position)
        property int lastPage: 0

        onPageChanged: {
            if (barModel.count > 1) lastPage = page
            advanceTimer.restart()
        }
        // A new number of items or a new size keeps the page; a pager that had none starts in
        // the middle.
        onCountChanged: keepPageLater.restart()
        onWidthChanged: keepPageLater.restart()
        Component.onCompleted: keepPageLater.restart()
        Timer { id: keepPageLater; interval: 0; onTriggered: root.keepPage() }

        delegate: Item {
            id: page
            required property int index
            readonly property int itemIndex: barModel.revision >= 0 ? barModel.itemAt(page.index) : -1
            readonly property var item: root.itemFor(page.itemIndex, barModel.revision)
            readonly property bool isPromotion: page.item.isPromotion === true

            width: Math.max(1, pager.width)
            height: pager.height

            Item {
                id: square
                objectName: page.isPromotion ? "promoPage" : "recommendationPage"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: root.pageInsetV
                width: root.squareWidth
                height: root.squareHeight
                clip: true

                Loader {
                    anchors.fill: parent
                    active: page.isPromotion
                    sourceComponent: WidgetPromo {
                        name: page.item.name || ""
                        tags: page.item.tags || []
                        imageUrl: page.item.imageUrl || ""
                        singlePromotion: barModel.singlePromotion
                        bar: barModel
                    }
                }

                PromoGroupPage {
                    visible: !page.isPromotion
                    anchors.fill: parent
                    anchors.bottomMargin: root.groupBottom
                    cards: page.isPromotion ? [] : (page.item.cards || [])
                    bar: barModel
                }

                PromoCorners {
                    cornerRadius: barModel.radius
                    backgroundColor: Design.colors.basic_1
                }
            }
        }
    }

    NumberAnimation {
        id: slide
        target: pager
        property: "contentX"
        duration: barModel.advanceDuration
        easing.type: Easing.InOutQuad
    }

    Timer {
        id: advanceTimer
        interval: barModel.advanceInterval
        repeat: true
        running: barModel.count > 1 && root.visible
        onTriggered: root.advance()
    }

    WidgetSlideIndicator {
        objectName: "promoIndicator"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: barModel.indicatorGap
        count: barModel.count
        current: root.currentIndex
        fixedDotCells: true
    }

    PromoCorners {
        cornerRadius: barModel.radius
        backgroundColor: Design.colors.basic_1
    }
}
