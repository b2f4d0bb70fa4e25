pragma Singleton
import QtQuick

// Network pictures of the context (dish, promotion and greeting pictures) go through the
// picture provider: one download and disk cache shared with the dish colours.
// Image { source: Pictures.source(url) }
QtObject {
    function source(url) { return url ? "image://picture/" + encodeURIComponent(url) : "" }
}
