import QtQuick
import Vitrel.Ui

// A text in one text style of the design (Design.styles.…): font, size and line height from the
// style, the colour given here (or the style's own when it carries one). Plain text: what it
// shows mostly comes from outside (dish names, greetings, brand texts), and markup in it must be
// shown as written, never fetch or open anything. Only text our own code builds with every
// outside run escaped may set another format.
Text {
    property textStyle textStyle: Design.styles.small_2

    font: textStyle.font
    color: textStyle.hasColor ? textStyle.color : Design.colors.basic_3
    lineHeightMode: Text.FixedHeight
    lineHeight: Math.ceil(textStyle.size * textStyle.lineHeight)
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
}
