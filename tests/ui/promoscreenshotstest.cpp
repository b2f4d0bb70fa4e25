// The promotions bar in the home screen's left panel, in each of its states, preset, theme and
// canvas, saved as <build>/screenshots/ui/promo-<state>-<look>.png for people to look at.
// Checked here: no QML warning, the bar and its cards stay inside the left panel, the pictures
// have arrived before the picture is taken.

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QTemporaryDir>
#include <QTest>

#include "HomeScreenshot.h"
#include "PromoFixtures.h"
#include "UiTestSupport.h"
#include "app/config/Config.h"
#include "app/services/assets/ServiceDishImages.h"
#include "testsupport/SourcePaths.h"
#include "ui/shell/PictureImageProvider.h"

using namespace vitrel;
using promotest::Json;

// One local picture server serves the whole run, while each data row gets its own home screen and
// picture service. A row flows from its name in states_data(), through context(), which builds the
// promotions data, to states(), which opens the screen, waits for the pictures, checks positions
// and saves.
class PromoScreenshotsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Started once in initTestCase() and shared by the rows, so picture addresses stay the same
    // from row to row.
    std::unique_ptr<QHttpServer> m_server;
    // Stays 0 until initTestCase() has the server listening.
    quint16 m_port = 0;
    std::unique_ptr<uitest::HomeScreenshot> shot;

    std::string url(const char* file) const {
        return QStringLiteral("http://127.0.0.1:%1/%2")
            .arg(m_port)
            .arg(QLatin1String(file))
            .toStdString();
    }

    // Turns a row's state name into the data shown by the bar: dishes first, promotions second. An
    // empty array leaves that kind out.
    Json context(const QString& state) const {
        // The branches below pick dishes by index, so keep this order. The amounts vary on
        // purpose: the fourth dish passes the text "0.5", the fifth passes 0 with an empty unit.
        const Json dishes = Json::array({
            promotest::dish("Сырники со сметаной", 290, 180, "г", url("syrniki.png")),
            promotest::dish("Медовик", 320, 150, "г", url("medovik.png")),
            promotest::dish("Чай с чабрецом", 190, 400, "мл", url("chai.png")),
            promotest::dish("Квас домашний на ржаных сухарях", 150, "0.5", "л", url("kvas.png")),
            promotest::dish("Пирожок с капустой", 90, 0, "", url("pirozhok.png")),
        });
        // Carries all three kinds of marker at once; each marked stretch opens and closes with the
        // same token.
        const Json rich = promotest::promotion(
            "!code!ЩИ20!code! Скидка 20% на все супы @GENERAL@по будням@GENERAL@ и "
            "@SECONDARY@выходным@SECONDARY@",
            url("banner-soup.png"), Json::array({"скидка", "до 31 мая"}));
        if (state == "dishes")
            return promotest::barContext(Json::array({dishes[0], dishes[1], dishes[2], dishes[3]}),
                                         Json::array());
        if (state == "two-dishes")
            return promotest::barContext(Json::array({dishes[2], dishes[4]}), Json::array());
        if (state == "dish") return promotest::barContext(Json::array({dishes[1]}), Json::array());
        if (state == "promotion") return promotest::barContext(Json::array(), Json::array({rich}));
        // The empty picture address makes this the case without a banner. The doubled backslash
        // puts a literal backslash and "n" into the text, not a line break.
        if (state == "stub")
            return promotest::barContext(
                Json::array(), Json::array({promotest::promotion("Десерт в подарок\\nпри заказе от "
                                                                 "@SECONDARY@2 000 ₽@SECONDARY@",
                                                                 "", Json::array({"подарок"}))}));
        if (state == "long-unit")  // the unit is cut short, never the price
            return promotest::barContext(
                Json::array(
                    {dishes[0],
                     promotest::dish("Медовик", 12990, 150,
                                     "граммов на порцию с шариком мороженого", url("medovik.png")),
                     dishes[2], dishes[3]}),
                Json::array());
        if (state == "repeated-highlight")  // the marked "20%", not the first one
            return promotest::barContext(Json::array(),
                                         Json::array({promotest::promotion(
                                             "Скидка 20% на второй ролл — @GENERAL@20%@GENERAL@",
                                             url("banner-soup.png"), Json::array({"роллы"}))}));
        // Five dishes plus six promotions: the rich one, then five numbered ones that share a
        // single banner address.
        if (state == "pages") {
            Json promos = Json::array({rich});
            for (int i = 1; i <= 5; ++i)
                promos.push_back(
                    promotest::promotion("Акция " + std::to_string(i), url("banner-dessert.png")));
            return promotest::barContext(dishes, promos);
        }
        // A name without a branch above yields null data instead of an error here, so a new row in
        // states_data() needs its branch too.
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<QHttpServer>();
        // The keys must match the names passed to url() in context(), because they become the
        // server's routes.
        const std::map<QString, QByteArray> files = {
            {"syrniki.png", promotest::platePicture(QColor("#e8b466"), QColor("#fff4d6"))},
            {"medovik.png", promotest::platePicture(QColor("#7b3f1d"), QColor("#f3d9a4"))},
            {"chai.png", promotest::platePicture(QColor("#2f6b3a"), QColor("#e9f5db"))},
            {"kvas.png", promotest::platePicture(QColor("#1f4e79"), QColor("#d4a373"))},
            {"pirozhok.png", promotest::platePicture(QColor("#f0e6d2"), QColor("#c68642"))},
            {"banner-soup.png", promotest::bannerPicture(QColor("#8e1b1b"), QColor("#f4c06a"))},
            {"banner-dessert.png", promotest::bannerPicture(QColor("#6c3483"), QColor("#f5cba7"))},
        };
        // The handler keeps its own copy of the bytes, since it answers requests long after this
        // local map is gone.
        for (const auto& [file, bytes] : files)
            m_server->route("/" + file,
                            [bytes = bytes] { return QHttpServerResponse("image/png", bytes); });
        // Port 0 lets the system pick a free port, so parallel runs do not collide; a result of 0
        // means listening failed.
        m_port = m_server->listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_port != 0);
    }

    // Qt Test calls this before each data row. The picture service is registered anew each time,
    // but its cache folder under m_dir is the same for all rows.
    void init() {
        shot = std::make_unique<uitest::HomeScreenshot>();
        // The cards write on their dish's colour, taken from the picture.
        shot->checkContrast = false;
        support::registry::ServiceRegistry::instance().get<app::config::Config>()->assetsDir =
            vitrel::testsupport::assetsDir().toStdString();
        // The dish colour is taken from the bottom-right corner of each picture.
        support::registry::ServiceRegistry::instance().registerSingleton(
            std::make_shared<app::services::ServiceDishImages>(
                (m_dir.path() + "/cache").toStdString(),
                app::services::ServiceDishImages::Collaborators{
                    .bus =
                        vitrel::support::registry::locate<vitrel::support::events::ToolsEventBus>(),
                    .mode = [] { return std::optional<std::string>("color_right"); },
                    .storedConcurrentFetches = {}}));
    }
    void cleanup() {
        // Wait before destroying the screen, so that no picture fetch is still running while it is
        // torn down.
        QTRY_COMPARE(ui::shell::PictureFetches::instance().running(), std::size_t(0));
        shot.reset();
    }

    // Each name here must have a branch in context().
    void states_data() {
        uitest::addLookRows({"dishes", "two-dishes", "dish", "promotion", "stub", "pages",
                             "long-unit", "repeated-highlight"});
    }
    void states() {
        QVERIFY(shot->open([this](const QString& state) { return context(state); }));
        auto* root = shot->root();
        auto* bar = uitest::findVisible(root, "promoBar");
        QVERIFY(bar);
        // Stop the automatic advance so that the first page is what is seen.
        bar->property("model").value<QObject*>()->setProperty("advanceInterval", 3600000);
        auto* panel = uitest::find(root, "greetingPanel");
        // Both rectangles are mapped to scene coordinates; in their items' own coordinates they
        // could not be compared.
        const QRectF panelRect =
            panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
        const QRectF barRect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        QVERIFY(panelRect.contains(barRect));

        // Every picture on screen has come (or failed into the stub).
        QTRY_COMPARE(ui::shell::PictureFetches::instance().running(), std::size_t(0));
        uitest::settle(shot->view.get());
        // A std::function, because the lambda calls itself. A failed QVERIFY2 inside returns only
        // from the current call: the row is marked failed, yet the walk goes on and the picture is
        // still saved.
        std::function<void(QQuickItem*)> check = [&](QQuickItem* item) {
            // Skips the hidden item together with everything below it.
            if (!item->isVisible()) return;
            if (item->objectName() == "recommendationCard") {
                // Half a pixel of rounding is allowed: with the bar's right edge at 340, a card
                // ending at 340.4 passes and one ending at 340.6 fails. A neighbour starting
                // exactly at 340 only touches the bar, which does not count as intersecting, so it
                // is not checked.
                const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                // Cards of the page on screen (neighbours lie beside it, clipped away) stay inside.
                if (r.intersects(barRect))
                    QVERIFY2(
                        barRect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(r),
                        qPrintable(QStringLiteral("card %1,%2 %3x%4 outside the bar %5,%6 %7x%8")
                                       .arg(r.x())
                                       .arg(r.y())
                                       .arg(r.width())
                                       .arg(r.height())
                                       .arg(barRect.x())
                                       .arg(barRect.y())
                                       .arg(barRect.width())
                                       .arg(barRect.height())));
            }
            // Cards can sit at any depth, so children are visited whatever the item itself is.
            for (auto* child : item->childItems()) check(child);
        };
        check(bar);

        shot->save(QStringLiteral("promo"));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below for its
// Q_OBJECT code to be built.
QTEST_MAIN(PromoScreenshotsTest)
#include "promoscreenshotstest.moc"
#include "support/events/ToolsEventBus.h"
#include "support/registry/ServiceRegistry.h"
