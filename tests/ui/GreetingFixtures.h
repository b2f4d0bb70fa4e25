#pragma once
// Contexts and pictures of the idle and greeting screens for the UI tests: carousel pictures
// drawn here (numbered, each in its own colour), saved as PNG files and served over HTTP on
// 127.0.0.1 (the screens fetch http and https pictures only), an address that does not load,
// the anonymous guest with a loyalty QR code and the named client with points.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QHttpServerResponse>
#include <QImage>
#include <QPainter>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "app/services/assets/ServiceDishImages.h"
#include "support/events/ToolsEventBus.h"
#include "support/format/Json.h"
#include "support/registry/ServiceRegistry.h"
#include "testsupport/LocalHttpServer.h"

namespace greetingtest {

using vitrel::support::format::Json;

/// The files of a folder over HTTP: "/<file name>" answers the file, 404 when it is missing.
class PictureServer {
public:
    explicit PictureServer(QString folder) : m_folder(std::move(folder)) {
        QDir().mkpath(m_folder);
        m_http.route("/<arg>", [folder = m_folder](const QString& name) {
            QFile file(folder + QLatin1Char('/') + name);
            if (!file.open(QIODevice::ReadOnly))
                return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
            return QHttpServerResponse("image/png", file.readAll());
        });
        m_http.listen();
    }

    const QString& folder() const { return m_folder; }
    /// The address of a file of the folder.
    std::string url(const QString& file) const { return m_http.url("/" + file.toStdString()); }

private:
    QString m_folder;
    vitrel::testsupport::LocalHttpServer m_http;
};

/// Registers the picture service the screens fetch through, its disk cache in that folder.
inline std::shared_ptr<vitrel::app::services::ServiceDishImages> registerPictures(
    const QString& cacheFolder) {
    auto pictures = std::make_shared<vitrel::app::services::ServiceDishImages>(
        cacheFolder.toStdString(),
        vitrel::app::services::ServiceDishImages::Collaborators{
            .bus = vitrel::support::registry::locate<vitrel::support::events::ToolsEventBus>(),
            .mode = {},
            .storedConcurrentFetches = {}});
    vitrel::support::registry::ServiceRegistry::instance().registerSingleton(pictures);
    return pictures;
}

/// Writes `count` numbered pictures into the server's folder and gives their addresses.
inline std::vector<std::string> drawSlides(const PictureServer& server, int count) {
    const QString& folder = server.folder();
    static const QColor colours[] = {QColor("#2e7d32"), QColor("#1565c0"), QColor("#ef6c00"),
                                     QColor("#6a1b9a"), QColor("#00838f"), QColor("#c62828"),
                                     QColor("#4e342e"), QColor("#283593"), QColor("#9e9d24")};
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
        const QString name = QStringLiteral("slide-%1.png").arg(i + 1);
        image.save(folder + QLatin1Char('/') + name);
        urls.push_back(server.url(name));
    }
    return urls;
}

/// An address that never loads (the server answers 404).
inline std::string brokenSlide(const PictureServer& server) {
    return server.url(QStringLiteral("missing-slide.png"));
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
