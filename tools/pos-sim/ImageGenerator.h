#pragma once
// Draws the scenario's pictures with QPainter, so the demo needs no pictures from elsewhere.
// Each entry of the scenario's "images" list is an object:
//   "file"     PNG file name (letters, digits, ".", "_", "-")
//   "kind"     "banner" (1024 x 768 idle-carousel picture with a title), "dish" (480 x 360 plate),
//              "promo" (640 x 400 card with a big title), "logo" (256 x 256 emblem with initials)
//              or "avatar" (256 x 256 guest silhouette)
//   "title", "subtitle"  texts drawn on banners and promotion cards ("title" gives a logo's
//              initials)
//   "colors"   two colours ("#rrggbb"): the main and the accent colour
//   "width", "height"    optional size in pixels (16 to 2048)
// Text needs a QGuiApplication; without one only the shapes are drawn.

#include <QImage>
#include <QString>
#include <QStringList>

#include "support/format/Json.h"

namespace vitrel::tools::possim {

class ImageGenerator {
public:
    /// Draws one picture; throws std::invalid_argument for a bad entry.
    static QImage draw(const support::format::Json& entry);
    /// Draws every entry into the folder (created when missing), replacing files of the same
    /// name; a picture drawn before from the same entry is kept. Returns the problems met; good
    /// entries are written even when others fail.
    static QStringList generate(const support::format::Json& entries, const QString& folder);
};

}  // namespace vitrel::tools::possim
