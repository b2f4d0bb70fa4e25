import QtQuick
import Vitrel.Ui

// The mock-up overlay's settings on the debug screen: the link (every change downloads it
// anew) and the overlay switch.
Column {
    id: root

    required property ScreenDebugModel model

    spacing: 10

    DebugField {
        objectName: "figmaUrl"
        width: root.width
        label: "Ссылка на макет Figma (весь экран с рамкой)"
        text: root.model.figmaUrl
        inputMethodHints: Qt.ImhUrlCharactersOnly
        onEdited: function(text) { root.model.setFigmaUrl(text) }
    }

    DebugSwitch {
        objectName: "figmaEnabled"
        width: root.width
        text: "Накладывать макет"
        checked: root.model.figmaEnabled
        onToggledTo: function(value) { root.model.setFigmaEnabled(value) }
    }
}
