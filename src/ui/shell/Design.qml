pragma Singleton
import QtQuick
import Vitrel.Ui.Theme

// Design lookups for bindings. Each function reads DesignSource.revision (and the font factor
// where sizes are scaled) so a binding that calls it is re-evaluated on every design update.
// A role given once stands for all three presets: Design.color("basic_1").
//
// New code takes the typed roles instead: Design.colors.basic_3, Design.styles.small_2, and
// Design.pick(forBasic, forClassic, forModern) for a choice per preset.
QtObject {
    readonly property ColorRoles colors: DesignSource.colors
    readonly property TextRoles styles: DesignSource.styles

    readonly property int revision: DesignSource.revision
    readonly property string preset: DesignSource.preset
    readonly property bool isBasic: DesignSource.preset === "basic"
    readonly property bool isClassic: DesignSource.preset === "classic"
    readonly property bool isModern: DesignSource.preset === "modern"
    readonly property bool isDark: DesignSource.isDark
    readonly property bool isLight: !DesignSource.isDark
    readonly property real dividerSize: DesignSource.dividerSize
    readonly property bool caps: DesignSource.caps
    readonly property color dimColor: DesignSource.dimColor

    function color(basic, classic, modern) {
        DesignSource.revision
        return DesignSource.color(basic, classic === undefined ? basic : classic,
                                  modern === undefined ? basic : modern)
    }

    function text(basic, classic, modern) {
        DesignSource.revision
        ScaleSource.font
        return DesignSource.font(basic, classic === undefined ? basic : classic,
                                 modern === undefined ? basic : modern)
    }

    function lineHeight(basic, classic, modern) {
        DesignSource.revision
        return DesignSource.lineHeight(basic, classic === undefined ? basic : classic,
                                       modern === undefined ? basic : modern)
    }

    // Picks one of three values by the active preset.
    function pick(forBasic, forClassic, forModern) {
        return isClassic ? forClassic : isModern ? forModern : forBasic
    }

    function designColor(key) { DesignSource.revision; return DesignSource.designColor(key) }
    function hasDesignColor(key) { DesignSource.revision; return DesignSource.hasDesignColor(key) }
    function designNumber(key) { DesignSource.revision; return DesignSource.designNumber(key) }
    function designText(key) { DesignSource.revision; return DesignSource.designText(key) }

    function tr(key) { DesignSource.revision; return DesignSource.tr(key) }
    function trUpper(key) { DesignSource.revision; return DesignSource.trUpper(key) }
    function upper(text) { DesignSource.revision; return DesignSource.upper(text) }

    // Text colour on a known background: the colour, or the preset's readable ink when the two
    // are too close (the rule is documented at ColorRoles::readableOn).
    function readableOn(text, background) {
        DesignSource.revision
        return DesignSource.colors.readableOn(text, background)
    }

    // The first of the colours readable on the background, else black or white.
    function readableAmong(background, candidates) {
        DesignSource.revision
        return DesignSource.colors.readableAmong(background, candidates)
    }
    function isDarkColor(background) { return DesignSource.colors.isDark(background) }

    // The colour with an alpha of 0..255.
    function withAlpha(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha / 255) }
}
