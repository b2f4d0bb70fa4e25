#pragma once
// Contexts of the promotions bar for the UI tests: an open order with recommendations and
// promotions, and pictures of dishes in different colours served over HTTP.

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <string>

#include "OrderFixtures.h"

namespace promotest {

using ordertest::Json;

inline Json promotion(const std::string& name, const std::string& imageUrl,
                      Json tags = Json::array({"акция"})) {
    return Json{{"name", name}, {"imageUrl", imageUrl}, {"tags", tags}};
}

inline Json dish(const std::string& name, Json price, Json weight, const std::string& weightType,
                 const std::string& imageUrl) {
    return Json{{"name", name},         {"price", price},
                {"weight", weight},     {"weightType", weightType},
                {"imageUrl", imageUrl}, {"tags", Json::array()}};
}

/// An open order of two lines whose loyalty carries the lists.
inline Json barContext(Json recommendations, Json promotions) {
    Json context = ordertest::orderContext(2, true, false);
    context["order"]["loyalty"]["recommendations"] = std::move(recommendations);
    context["order"]["loyalty"]["promotions"] = std::move(promotions);
    return context;
}

/// A dish on a plate in front of a background of that colour (the bottom corners are the
/// background).
inline QByteArray platePicture(QColor background, QColor plate = QColor("#fdf6e3"),
                               QSize size = {480, 360}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(plate);
    const int d = std::min(size.width(), size.height()) * 3 / 4;
    p.drawEllipse(QRect((size.width() - d) / 2, (size.height() - d) / 2, d, d));
    p.setBrush(background.darker(130));
    p.drawEllipse(QRect((size.width() - d / 2) / 2, (size.height() - d / 2) / 2, d / 2, d / 2));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// A promotion banner: a diagonal band over a colour.
inline QByteArray bannerPicture(QColor main, QColor accent, QSize size = {640, 640}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(main);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawPolygon(
        QPolygon({QPoint(0, size.height() * 2 / 3), QPoint(size.width(), size.height() / 3),
                  QPoint(size.width(), size.height() / 2), QPoint(0, size.height())}));
    p.setBrush(accent.lighter(120));
    p.drawEllipse(QPoint(size.width() * 3 / 4, size.height() * 3 / 4), size.width() / 6,
                  size.width() / 6);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace promotest
