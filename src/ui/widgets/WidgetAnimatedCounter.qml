import QtQuick
import Vitrel.Ui

// A number that counts from its previous target to a new one. The first value is shown as it
// is; a new target counts from the old target over `duration`; the same target again leaves a
// running count alone. While it counts the number is shown whole and grouped; at rest it shows
// `valueText` (the exact amount in the price format) when one is given, so a total of 2 757.94
// ends on "2 757.94", not "2 758". The number stands between prefix and suffix.
DesignText {
    id: root

    property real value: 0
    /// The text shown at rest, for the current `value`; empty: the whole number.
    property string valueText: ""
    property string prefix: ""
    property string suffix: ""
    property int duration: 2000

    // The pair the running count was started for.
    property real startValue: 0
    property real targetValue: 0
    // What is drawn now.
    property real shownValue: 0
    property bool started: false

    text: prefix + (counting.running || valueText === "" ? CounterText.text(shownValue)
                                                          : valueText) + suffix

    Component.onCompleted: {
        startValue = value
        targetValue = value
        shownValue = value
        started = true
    }

    onValueChanged: {
        if (!started || value === targetValue) return
        startValue = targetValue
        targetValue = value
        counting.restart()
    }

    NumberAnimation {
        id: counting
        target: root
        property: "shownValue"
        from: root.startValue
        to: root.targetValue
        duration: root.duration
        // The usual "ease" curve.
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.25, 0.1, 0.25, 1.0, 1.0, 1.0]
    }
}
