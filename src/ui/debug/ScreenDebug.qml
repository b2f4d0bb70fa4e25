import QtQuick
import QtQuick.Controls.Basic
import Vitrel.Ui

// The hidden debug screen: fixed texts in Roboto on dark grey, whatever the brand's design.
Rectangle {
    id: root

    color: "#2b2b2b"

    ScreenDebugModel {
        id: debugModel
        onCloseRequested: ToolsNavigator.pop()
    }
    readonly property ScreenDebugModel model: debugModel

    component SectionTitle: Text {
        textFormat: Text.PlainText
        color: "white"
        font.family: "Roboto"
        font.pixelSize: 20
        font.bold: true
        topPadding: 12
    }
    component Line: Text {
        textFormat: Text.PlainText
        color: "white"
        font.family: "Roboto"
        font.pixelSize: 16
    }
    component ActionButton: Rectangle {
        id: button
        property string text
        signal clicked()
        width: Math.max(label.implicitWidth + 32, 160)
        height: 40
        radius: 6
        color: area.pressed ? "#5a5a5a" : "#444444"
        border.color: Qt.rgba(1, 1, 1, 0.3)
        Text {
            id: label
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: button.text
            color: "white"
            font.family: "Roboto"
            font.pixelSize: 16
        }
        MouseArea { id: area; anchors.fill: parent; onClicked: button.clicked() }
    }

    DebugIconButton {
        id: back
        objectName: "debugBack"
        x: 8
        y: 8
        source: Qt.resolvedUrl("icons/arrow_back.svg")
        onClicked: ToolsNavigator.pop()
    }

    Flickable {
        id: flick
        objectName: "debugFlick"
        anchors.top: back.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        contentHeight: content.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            width: Math.min(flick.width, 720)
            spacing: 10

            ActionButton {
                objectName: "debugLogs"
                text: "Логи"
                onClicked: debugModel.openLogs()
            }

            SectionTitle { text: "Конфиг" }
            Line { objectName: "currentPreset"; text: debugModel.currentPresetText }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: ["Default", "basic", "classic", "modern"]
                    DebugChip {
                        required property string modelData
                        objectName: "preset_" + modelData
                        text: modelData
                        fill: debugModel.presetChoice === modelData ? "#2e7d32" : "transparent"
                        onTapped: debugModel.choosePreset(modelData)
                    }
                }
            }
            Line { objectName: "currentTheme"; text: debugModel.currentThemeText }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: ["Default", "light", "dark"]
                    DebugChip {
                        required property string modelData
                        objectName: "theme_" + modelData
                        text: modelData
                        fill: debugModel.themeChoice === modelData ? "#2e7d32" : "transparent"
                        onTapped: debugModel.chooseTheme(modelData)
                    }
                }
            }
            DebugSwitch {
                objectName: "useDefaultConfig"
                width: parent.width
                text: "Использовать стандартный конфиг"
                checked: debugModel.useDefaultConfig
                onToggledTo: function(value) { debugModel.setUseDefaultConfig(value) }
            }
            Column {
                objectName: "configSource"
                visible: !debugModel.useDefaultConfig
                width: parent.width
                spacing: 10
                DebugField {
                    id: urlField
                    objectName: "debugUrl"
                    width: parent.width
                    label: "Url"
                    text: debugModel.url
                    inputMethodHints: Qt.ImhUrlCharactersOnly
                }
                DebugField {
                    id: secretField
                    objectName: "debugSecret"
                    width: parent.width
                    label: "Secret"
                    text: debugModel.secret
                    echoMode: TextInput.Password
                }
                ActionButton {
                    objectName: "loadConfig"
                    text: "Загрузить конфиг"
                    onClicked: debugModel.loadConfig(urlField.text, secretField.text)
                }
                ActionButton {
                    objectName: "builtInConfig"
                    visible: debugModel.builtInConfigVisible
                    text: "Использовать встроенный конфиг"
                    onClicked: debugModel.useBuiltInConfig()
                }
            }

            SectionTitle { text: "Figma" }
            WidgetDebugFigma {
                width: parent.width
                model: debugModel
            }

            SectionTitle { text: "Замедление запросов" }
            DebugSwitch {
                objectName: "slowRequests"
                width: parent.width
                text: "Замедлять запросы"
                checked: debugModel.slowRequests
                onToggledTo: function(value) { debugModel.setSlowRequests(value) }
            }
            DebugField {
                objectName: "slowUrl"
                width: parent.width
                placeholder: "url или его часть"
                text: debugModel.slowRequestsUrl
                onEdited: function(text) { debugModel.setSlowRequestsUrl(text) }
            }
            DebugField {
                objectName: "slowMs"
                width: parent.width
                placeholder: "Миллисекунды (1сек = 1000мс)"
                text: debugModel.slowRequestsMs
                inputMethodHints: Qt.ImhDigitsOnly
                onEdited: function(text) { debugModel.setSlowRequestsMs(text) }
            }

            SectionTitle { text: "Разное" }
            DebugSwitch {
                objectName: "savedLogs"
                width: parent.width
                text: "Сохранять логи в файл"
                checked: debugModel.savedLogsInFile
                onToggledTo: function(value) { debugModel.switchSavedLogsInFile() }
            }
            ActionButton {
                objectName: "resetApp"
                text: "Сбросить"
                onClicked: debugModel.resetApp()
            }
        }
    }
}
