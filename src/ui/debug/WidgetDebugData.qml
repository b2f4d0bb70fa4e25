import QtQuick
import Vitrel.Ui

// The payload tree: item titles, "name: value" lines (selectable) and list nodes that open and
// close with a tap, indented by depth. Scrolls by itself, or, with `embedded`, takes the
// height of its rows (inside another list).
ListView {
    id: root

    property alias payload: treeModel.payload
    property alias search: treeModel.search
    property real titleSize: 20
    property real valueSize: 16
    property bool embedded: false
    readonly property WidgetDebugDataModel tree: treeModel

    implicitHeight: embedded ? contentHeight : 400
    interactive: !embedded
    clip: !embedded
    boundsBehavior: Flickable.StopAtBounds
    reuseItems: true
    model: WidgetDebugDataModel { id: treeModel }

    delegate: Item {
        id: row

        required property int index
        required property string key
        required property int kind
        required property int depth
        required property string richText
        required property color textColor
        required property color background
        required property bool expanded

        readonly property bool isTitle: kind === WidgetDebugDataModel.ItemTitle
        readonly property bool isList: kind === WidgetDebugDataModel.ListTitle

        width: ListView.view.width
        height: box.height + (isTitle && index > 0 ? 20 : 4)

        Rectangle {
            id: box
            x: row.depth * 16
            anchors.bottom: parent.bottom
            width: Math.min(row.width - x, label.implicitWidth + 12)
            height: label.implicitHeight + 4
            radius: 4
            color: row.background
            // A thin white-12 % line marks the nesting of opened lists.
            border.width: row.depth > 0 ? 1 : 0
            border.color: Qt.rgba(1, 1, 1, 0.12)

            TextEdit {
                id: label
                x: 6
                y: 2
                width: row.width - box.x - 12
                readOnly: true
                selectByMouse: !row.isList
                textFormat: TextEdit.RichText
                wrapMode: TextEdit.Wrap
                text: row.richText
                color: row.textColor
                font.family: "Roboto"
                font.pixelSize: row.isTitle ? root.titleSize : root.valueSize
                font.bold: row.isTitle
            }

            MouseArea {
                anchors.fill: parent
                enabled: row.isList
                onClicked: treeModel.toggle(row.key)
            }
        }
    }
}
