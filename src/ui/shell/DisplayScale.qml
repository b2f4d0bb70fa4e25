pragma Singleton
import QtQuick
import Vitrel.Ui.Theme

// Design units to pixels: w() horizontal, h() vertical, f() font sizes. Bindings that call them
// follow the window's size.
QtObject {
    readonly property bool isWideScreen: ScaleSource.isWideScreen

    function w(value) { return value * ScaleSource.horizontal }
    function h(value) { return value * ScaleSource.vertical }
    function f(value) { return value * ScaleSource.font }
}
