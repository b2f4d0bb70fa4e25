#pragma once
// Contexts and pictures of the idle and greeting screens for the UI tests: carousel pictures
// drawn here (numbered, each in its own colour) and saved as PNG files, an address that does
// not load, the anonymous guest with a loyalty QR code and the named client with points.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QUrl>
#include <string>
#include <vector>

#include "support/format/Json.h"

namespace greetingtest {

using vitrel::support::format::Json;

/// Writes `count` numbered pictures into the folder and gives their file: addresses.
inline std::vector<std::string> drawSlides(const QString& folder, int count) {
    static const QColor colours[] = {QColor("#2e7d32"), QColor("#1565c0"), QColor("#ef6c00"),
                                     QColor("#6a1b9a"), QColor("#00838f"), QColor("#c62828"),
                                     QColor("#4e342e"), QColor("#283593"), QColor("#9e9d24")};
    QDir().mkpath(folder);
    std::vector<std::string> urls;
    for (int i = 0; i < count; ++i) {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(colours[i % 9]);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawEllipse(QPointF(480, 120), 200, 200);
        p.drawRect(40, 320, 260, 120);
        p.setPen(Qt::white);
        QFont font;
        font.setPixelSize(180);
        font.setBold(true);
        p.setFont(font);
        p.drawText(image.rect(), Qt::AlignCenter, QString::number(i + 1));
        p.end();
        const QString file = folder + QStringLiteral("/slide-%1.png").arg(i + 1);
        image.save(file);
        urls.push_back(QUrl::fromLocalFile(file).toString().toStdString());
    }
    return urls;
}

/// An address that never loads.
inline std::string brokenSlide(const QString& folder) {
    return QUrl::fromLocalFile(folder + QStringLiteral("/missing-slide.png"))
        .toString()
        .toStdString();
}

inline Json idleContext(const std::vector<std::string>& images) {
    Json list = Json::array();
    for (const auto& url : images) list.push_back(url);
    return Json{{"orderOpened", false}, {"greetingPromoImages", list}};
}

inline Json anonymousContext(
    const std::string& qr = "https://loyalty.example.org/join?terminal=42&code=7F3K9Q") {
    return Json{{"orderOpened", true},
                {"order",
                 {{"number", 12},
                  {"status", "New"},
                  {"orderItems", Json::array()},
                  {"loyalty",
                   {{"anonymousGreetingText", "Добрый день!"},
                    {"anonymousLoyaltyText",
                     "Вступите в клуб и получите 300 баллов и скидку 10% на 2 заказа"},
                    {"anonymousQrData", qr}}}}}};
}

inline Json clientContext(const std::string& message = "Рады видеть вас снова!", bool points = true,
                          const std::string& imageUrl = "") {
    Json client{{"name", "Анна"}, {"surname", "Смирнова"}, {"phoneNumber", "+70000000000"}};
    if (!imageUrl.empty()) client["imageUrl"] = imageUrl;
    return Json{{"orderOpened", true},
                {"order",
                 {{"number", 12},
                  {"status", "New"},
                  {"orderItems", Json::array()},
                  {"client", client},
                  {"loyalty",
                   {{"clientGreetingMessage", message},
                    {"clientPointsTotal", 1250},
                    {"clientPointsAvailable", 900},
                    {"bonusEarnEnabled", points},
                    {"loyaltyEnabled", true}}}}}};
}

}  // namespace greetingtest
