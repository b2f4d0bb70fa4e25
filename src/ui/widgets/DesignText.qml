import QtQuick
import Vitrel.Ui

// A text in one text style of the design (Design.styles.…): font, size and line height from the
// style, the colour given here (or the style's own when it carries one).
Text {
    property textStyle textStyle: Design.styles.small_2

    font: textStyle.font
    color: textStyle.hasColor ? textStyle.color : Design.colors.basic_3
    lineHeightMode: Text.FixedHeight
    lineHeight: Math.ceil(textStyle.size * textStyle.lineHeight)
    verticalAlignment: Text.AlignVCenter
}
