import QtQuick
import Vitrel.Ui

// A number that counts from its previous target to a new one. The first value is shown as it
// is; a new target counts from the old target over `duration`; the same target again leaves a
// running count alone. The number is shown whole and grouped, between prefix and suffix.
DesignText {
    id: root

    property real value: 0
    property string prefix: ""
    property string suffix: ""
    property int duration: 2000

    // The pair the running count was started for.
    property real startValue: 0
    property real targetValue: 0
    // What is drawn now.
    property real shownValue: 0
    property bool started: false

    text: prefix + CounterText.text(shownValue) + suffix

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
