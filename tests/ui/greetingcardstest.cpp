// The greeting cards' rules as tables (digit runs, barcode types and fallbacks, the anonymous
// and client card decisions, the client placeholder), and the cards loaded offscreen: the QR
// code read back with ZXing's reader, the card heights and parts, the failed client picture.

#include <QPointer>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include "GreetingFixtures.h"
#include "UiTestSupport.h"
#include "app/models/AppContext.h"
#include "app/services/intake/ServiceAppContext.h"
#include "app/services/scale/ServiceDisplayScale.h"
#include "support/format/ToolsMapper.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/greeting/BarcodeEncoder.h"
#include "ui/greeting/GreetingCards.h"
#include "ui/greeting/WidgetBarcode.h"
#include "ui/theme/DesignTokens.h"

using namespace vitrel;
using greetingtest::Json;
using ui::greeting::Symbology;
using ui::greeting::TextRun;

// Checks the greeting cards on two levels: tables feed the plain functions that split texts,
// choose symbologies, encode codes and decide what a card shows, and loaded QML cards are then
// examined item by item. The tests share one ServiceAppContext, registered in init, and a card
// follows whatever order JSON is set on it, before loading or while on screen. LogLines collects
// the log from init on, so error counts hold for a single row. The metatype declarations let Json
// and Symbology serve as table columns.
Q_DECLARE_METATYPE(greetingtest::Json)
Q_DECLARE_METATYPE(Symbology)

namespace {

// Turns runs into one comparable string: "#" marks a digit run and "|" separates runs, so "a1b"
// becomes "a|#1|b". The tested texts contain neither sign, which keeps the result unambiguous.
QString runsText(const std::vector<TextRun>& runs) {
    QStringList out;
    for (const auto& r : runs) out << (r.digits ? "#" : "") + r.text;
    return out.join('|');
}

// Writes row 0 as ones for dark and zeros for light modules. One row is enough for a linear
// symbol, whose bars run through its height.
QString bars(const ui::greeting::BarcodeModules& m) {
    QString out;
    for (int x = 0; x < m.width; ++x) out += m.at(x, 0) ? '1' : '0';
    return out;
}

}  // namespace

class GreetingCardsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<uitest::UiEnvironment> ui;
    std::unique_ptr<uitest::LogLines> logs;
    // The same object is in the registry, so setting JSON here changes what a loaded card shows.
    std::shared_ptr<app::services::ServiceAppContext> contexts;

    // Sets the context before loading, so the card is created with its order already present. The
    // caller owns the view; warnings may be null when a test does not look at them.
    std::unique_ptr<QQuickView> card(const QString& file, const Json& context,
                                     QList<QQmlError>* warnings) {
        contexts->setContextJson(context);
        return ui->view(file, QSize(540, 400), warnings);
    }

private Q_SLOTS:
    void init() {
        // Emptied first, because a later reset would also drop the services registered for this
        // row. The registry is shared by the whole process, so entries of the previous row would
        // otherwise remain.
        support::registry::ServiceRegistry::instance().reset();
        ui = std::make_unique<uitest::UiEnvironment>();
        logs = std::make_unique<uitest::LogLines>();
        contexts = std::make_shared<app::services::ServiceAppContext>(
            vitrel::support::registry::locate<vitrel::support::events::ToolsEventBus>());
        support::registry::ServiceRegistry::instance().registerSingleton(contexts);
    }
    // Releases in the reverse order of init, so the environment goes last.
    void cleanup() {
        contexts.reset();
        logs.reset();
        ui.reset();
    }

    void digitRuns_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("runs");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("no digits") << "Добро пожаловать"
                                   << "Добро пожаловать";
        QTest::newRow("only digits") << "2026"
                                     << "#2026";
        // A number at the start gives the digit run first, with no empty text run before it.
        QTest::newRow("starts with a number") << "300 баллов"
                                              << "#300| баллов";
        QTest::newRow("two numbers") << "Скидка 10% на 2 заказа"
                                     << "Скидка |#10|% на |#2| заказа";
        QTest::newRow("adjacent runs") << "a1b22c333"
                                       << "a|#1|b|#22|c|#333";
        // Only 0 to 9 count as digits. QChar::isDigit would also accept the Arabic-Indic three,
        // which has to stay in the text run.
        QTest::newRow("other scripts' digits are text") << "٣ и 3"
                                                        << "٣ и |#3";
    }
    void digitRuns() {
        QFETCH(QString, text);
        QFETCH(QString, runs);
        QCOMPARE(runsText(ui::greeting::digitRuns(text)), runs);
    }

    void styledRunsAreEscaped() {
        // The input splits into "<b>", "1", "</b>&\n" and "2". The second argument colours the
        // digit runs, the third the text runs. Escaping has to come before the line break becomes
        // <br>, or that tag would be escaped too, and markup in the source text must come out as
        // visible characters.
        const QString html =
            ui::greeting::styledRuns(ui::greeting::digitRuns("<b>1</b>&\n2"), "#ff0000", "#000000");
        QCOMPARE(html,
                 QString("<font color=\"#000000\">&lt;b&gt;</font><font color=\"#ff0000\">1</font>"
                         "<font color=\"#000000\">&lt;/b&gt;&amp;<br></font><font "
                         "color=\"#ff0000\">2</font>"));
    }

    // The design's role stays wherever it can be read; a role equal to the card's colour does not.
    void readableColour_data() {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QList<QColor>>("candidates");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("brand red on white kept")
            << QColor("#ffffff") << QList<QColor>{QColor("#d32f2f")} << QColor("#d32f2f");
        // Candidates are tried in their order and the first readable one wins.
        QTest::newRow("same as the card: next role")
            << QColor("#ffffff") << QList<QColor>{QColor("#ffffff"), QColor("#333333")}
            << QColor("#333333");
        QTest::newRow("transparent role skipped")
            << QColor("#000000") << QList<QColor>{QColor(Qt::transparent), QColor("#f5f5f5")}
            << QColor("#f5f5f5");
        // #202020 differs from black and is still refused, so being unequal to the background is
        // not enough. When no candidate is left, the background decides between white and black.
        QTest::newRow("none readable on black: white")
            << QColor("#000000") << QList<QColor>{QColor("#000000"), QColor("#202020")}
            << QColor("#ffffff");
        QTest::newRow("none readable on light grey: black")
            << QColor("#eeeeee") << QList<QColor>{QColor("#ffffff")} << QColor("#000000");
    }
    void readableColour() {
        QFETCH(QColor, background);
        QFETCH(QList<QColor>, candidates);
        QFETCH(QColor, expected);
        QCOMPARE(ui::theme::ColorRoles::firstReadable(background, candidates), expected);
    }

    void symbologyFor_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<Symbology>("expected");
        QTest::newRow("qr") << "qr" << Symbology::Qr;
        // Case and outer blanks do not matter, including the tab in the ean8 row.
        QTest::newRow("upper case, trailing blank") << "EAN13 " << Symbology::Ean13;
        QTest::newRow("code128") << "code128" << Symbology::Code128;
        QTest::newRow("upca") << " UpcA" << Symbology::UpcA;
        QTest::newRow("upce") << "upce" << Symbology::UpcE;
        QTest::newRow("ean8") << "ean8\t" << Symbology::Ean8;
        QTest::newRow("ean5") << "ean5" << Symbology::Ean5;
        QTest::newRow("ean2") << "EAN2" << Symbology::Ean2;
        QTest::newRow("code39") << "code39" << Symbology::Code39;
        // An unknown or empty type gives a QR code and not an error.
        QTest::newRow("unknown") << "pdf417" << Symbology::Qr;
        QTest::newRow("empty") << "" << Symbology::Qr;
        // A blank inside the name is kept, which makes the name unknown and leads to the QR code.
        QTest::newRow("inner blank") << "ean 13" << Symbology::Qr;
    }
    void symbologyFor() {
        QFETCH(QString, type);
        QFETCH(Symbology, expected);
        QCOMPARE(ui::greeting::symbologyFor(type.toStdString()), expected);
    }

    // What each symbology makes of good and bad data, and the error lines.
    void encode_data() {
        // An empty symbology means that no code can be made, a width of -1 that the width is not
        // compared. errorLines counts the logged errors, where a fallback to a QR code counts as
        // one.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("symbology");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("errorLines");
        // Twelve digits go in and the encoder adds the check digit, here 7. The width is 3 + 42 +
        // 5 + 42 + 3 = 95 modules: guards, six digits of 7 modules, centre, six digits, guard.
        QTest::newRow("ean13") << "ean13"
                               << "590123412345"
                               << "ean13" << 95 << 0;
        // EAN-13 cannot hold letters, so the data goes into the smallest QR code, 21 modules wide,
        // and the failure is logged once.
        QTest::newRow("ean13 letters fall back to qr") << "EAN13 "
                                                       << "ABC"
                                                       << "qr" << 21 << 1;
        // Seven digits plus the computed check digit 4. Four digits of 7 modules on each side give
        // 3 + 28 + 5 + 28 + 3 = 67.
        QTest::newRow("ean8") << "ean8"
                              << "9638507"
                              << "ean8" << 67 << 0;
        QTest::newRow("upca") << "upca"
                              << "03600029145"
                              << "upca" << 95 << 0;
        // The number system digit and six data digits. Just those six are drawn as digits, the
        // rest is coded in their parity: 3 + 6·7 + 6 = 51 modules.
        QTest::newRow("upce") << "upce"
                              << "0123456"
                              << "upce" << 51 << 0;
        QTest::newRow("code128") << "code128"
                                 << "VITREL-42"
                                 << "code128" << -1 << 0;
        QTest::newRow("code39 lower case") << "code39"
                                           << "ABC-123"
                                           << "code39" << -1 << 0;
        // A start of 5 modules, five digits of 7 and four separators of 2: 5 + 35 + 8 = 48.
        QTest::newRow("ean5") << "ean5"
                              << "52495"
                              << "ean5" << 48 << 0;
        // 5 + 14 + 2 = 21 modules, by chance as wide as the smallest QR code, so the symbology
        // column is what tells this row from the next.
        QTest::newRow("ean2") << "ean2"
                              << "12"
                              << "ean2" << 21 << 0;
        QTest::newRow("ean2 too long") << "ean2"
                                       << "123"
                                       << "qr" << 21 << 1;
        QTest::newRow("qr cyrillic") << "qr"
                                     << "Привет, гость"
                                     << "qr" << -1 << 0;
        // The largest QR code holds 2953 bytes, and lower-case letters need byte mode, so 8000 of
        // them cannot fit.
        QTest::newRow("qr beyond capacity") << "qr" << QString(8000, 'x') << "" << 0 << 1;
        // Even in the dense numeric mode a QR code ends at 7089 digits, so the fallback fails as
        // well. Both failures together log one line, not two.
        QTest::newRow("linear and qr both refuse") << "ean13" << QString(8000, '7') << "" << 0 << 1;
        // Empty data counts as an error and gives no modules.
        QTest::newRow("nothing to encode") << "qr"
                                           << ""
                                           << "" << 0 << 1;
    }
    void encode() {
        QFETCH(QString, type);
        QFETCH(QString, data);
        QFETCH(QString, symbology);
        QFETCH(int, width);
        QFETCH(int, errorLines);
        // The type goes through symbologyFor first, so the rows also cover unusual spellings such
        // as "EAN13 ".
        const auto m = ui::greeting::encodeBarcode(data.toStdString(),
                                                   ui::greeting::symbologyFor(type.toStdString()));
        if (symbology.isEmpty()) {
            // A failure shows in two ways that must agree: no modules, and a reason in error.
            QVERIFY(m.isEmpty());
            QVERIFY(!m.error.empty());
        } else {
            QCOMPARE(ui::greeting::symbologyName(m.symbology), symbology);
            if (width >= 0) QCOMPARE(m.width, width);
            // dark holds one entry for each module of the symbol, so its size must match the two
            // dimensions.
            QCOMPARE(int(m.dark.size()), m.width * m.height);
        }
        // Counted for successful rows too, so an unexpected fallback is noticed even if a code was
        // made.
        QCOMPARE(int(logs->messages("Barcode error", support::logging::Level::Error).size()),
                 errorLines);
    }

    // The add-on symbols by their published patterns: "12" has parity LL (12 mod 4 = 0).
    void addOnPatterns() {
        const auto two = ui::greeting::encodeBarcode("12", Symbology::Ean2);
        // The start 01011, then 1 as 0011001, the separator 01 and 2 as 0010011, both from the L
        // set.
        QCOMPARE(bars(two), QString("01011"
                                    "0011001"
                                    "01"
                                    "0010011"));
        // 52495: check (3·(5+4+5) + 9·(2+9)) mod 10 = 1 → parity GLGLL.
        const auto five = ui::greeting::encodeBarcode("52495", Symbology::Ean5);
        // The digit 5 stands first and last and is drawn differently: 0111001 from the G set at
        // the start, 0110001 from the L set at the end. A wrong check value would therefore change
        // the bars.
        QCOMPARE(bars(five), QString("01011"
                                     "0111001"
                                     "01"
                                     "0010011"
                                     "01"
                                     "0011101"
                                     "01"
                                     "0001011"
                                     "01"
                                     "0110001"));
    }

    void anonymCard_data() {
        QTest::addColumn<Json>("context");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("greeting");
        QTest::addColumn<QString>("runs");
        QTest::addColumn<QString>("qr");
        // An opened order flag without an order object: a context exists, but there is nothing to
        // greet with.
        const Json noOrder{{"orderOpened", true}};
        Json onlyInvitation = greetingtest::anonymousContext("");
        onlyInvitation["order"]["loyalty"]["anonymousGreetingText"] = "";
        onlyInvitation["order"]["loyalty"]["anonymousLoyaltyText"] = "2 кофе за 150";
        // The QR data stays in this context while both texts are blanked.
        Json noTexts = greetingtest::anonymousContext();
        noTexts["order"]["loyalty"]["anonymousGreetingText"] = "";
        noTexts["order"]["loyalty"]["anonymousLoyaltyText"] = "";
        QTest::newRow("no context") << Json() << false << ""
                                    << ""
                                    << "";
        QTest::newRow("no order") << noOrder << false << ""
                                  << ""
                                  << "";
        // A code alone does not make the card visible, and the hidden card passes no QR data on.
        QTest::newRow("no texts, code only") << noTexts << false << ""
                                             << ""
                                             << "";
        // The expected texts are in capitals although the digit runs are kept apart, so both the
        // upper-casing and the split are checked together.
        QTest::newRow("full")
            << greetingtest::anonymousContext() << true << "ДОБРЫЙ ДЕНЬ!"
            << "ВСТУПИТЕ В КЛУБ И ПОЛУЧИТЕ |#300| БАЛЛОВ И СКИДКУ |#10|% НА |#2| ЗАКАЗА"
            << "https://loyalty.example.org/join?terminal=42&code=7F3K9Q";
        // One text is enough to show the card. The invitation begins with a number, so its first
        // run is a digit run.
        QTest::newRow("only the invitation, no code") << onlyInvitation << true << ""
                                                      << "#2| КОФЕ ЗА |#150"
                                                      << "";
    }
    void anonymCard() {
        QFETCH(Json, context);
        QFETCH(bool, visible);
        QFETCH(QString, greeting);
        QFETCH(QString, runs);
        QFETCH(QString, qr);
        std::optional<app::models::AppContext> c;
        // A null Json stands for no context at all, which reaches the card as a null pointer. The
        // optional stays in scope while the card is derived from it.
        if (!context.is_null()) c = app::models::AppContext::fromJson(context);
        const auto card = ui::greeting::AnonymCard::of(c ? &*c : nullptr);
        QCOMPARE(card.visible, visible);
        QCOMPARE(card.greeting, greeting);
        QCOMPARE(runsText(card.invitationRuns), runs);
        QCOMPARE(card.qrData, qr);
    }

    void clientCard_data() {
        QTest::addColumn<Json>("context");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("tall");
        QTest::addColumn<bool>("points");
        QTest::addColumn<QString>("message");
        const Json recommendation{{"name", "Сырники"}, {"price", 290}};
        const Json promotion{{"name", "Кофе дня"}, {"imageUrl", "https://img.example.org/p.png"}};
        // No message and no points, but one recommendation, which is what brings up the heading.
        Json heading = greetingtest::clientContext("", false);
        heading["order"]["loyalty"]["recommendations"] = Json::array({recommendation});
        Json both = greetingtest::clientContext("Рады вам", true);
        both["order"]["loyalty"]["recommendations"] = Json::array({recommendation});
        both["order"]["loyalty"]["promotions"] = Json::array({promotion});
        Json anonymous = greetingtest::anonymousContext();
        QTest::newRow("no client") << anonymous << false << false << false << "";
        QTest::newRow("message and points")
            << greetingtest::clientContext() << true << true << true << "РАДЫ ВИДЕТЬ ВАС СНОВА!";
        // Without a message and lists the card stays visible in its short form.
        QTest::newRow("short: no message, no lists")
            << greetingtest::clientContext("", true) << true << false << true << "";
        // The heading takes the place of the missing message and makes the card tall.
        QTest::newRow("recommendations heading")
            << heading << true << true << false << "РЕКОМЕНДУЕМ\nПОПРОБОВАТЬ";
        // With promotions next to the recommendations the client's own message stays, not the
        // heading.
        QTest::newRow("promotions keep the message") << both << true << true << true << "РАДЫ ВАМ";
    }
    void clientCard() {
        QFETCH(Json, context);
        QFETCH(bool, visible);
        QFETCH(bool, tall);
        QFETCH(bool, points);
        QFETCH(QString, message);
        const auto c = app::models::AppContext::fromJson(context);
        const auto card = ui::greeting::ClientCard::of(c.order() ? &*c.order() : nullptr);
        QCOMPARE(card.visible, visible);
        // For a hidden card the other fields are left unchecked.
        if (!visible) return;
        QCOMPARE(card.tall, tall);
        QCOMPARE(card.showPoints, points);
        QCOMPARE(card.message, message);
        QCOMPARE(card.name, QString("АННА"));
        // Filled even in the row that hides the points. The expected text comes from the shared
        // price formatter, so this checks that the card uses it and not how 1250 is written.
        QCOMPARE(
            card.pointsText,
            QString::fromStdString(support::format::ToolsMapper::roundPrice_optionalDot(1250.0)));
        QCOMPARE(card.pointsLabel, QString("Баллов"));
    }

    void placeholder_data() {
        QTest::addColumn<QString>("female");
        QTest::addColumn<QString>("male");
        QTest::addColumn<QString>("neutral");
        QTest::addColumn<QString>("debugUrl");
        QTest::addColumn<bool>("builtIn");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("network");
        QTest::addColumn<bool>("svg");
        // An empty cell is an absent value.
        QTest::newRow("none configured") << ""
                                         << ""
                                         << ""
                                         << "" << true << "" << false << true;
        // Outside debug an address is not fetched: its last segment, with its case kept, names a
        // file among the assets.
        QTest::newRow("web address outside debug")
            << ""
            << ""
            << "https://cdn.example.org/brand/avatar.PNG"
            << "" << false << "assets/images/avatar.PNG" << false << false;
        // The folder is dropped as well, and the extension is recognised as SVG regardless of
        // case.
        QTest::newRow("svg name") << ""
                                  << ""
                                  << "avatars/guest.SVG"
                                  << "" << false << "assets/images/guest.SVG" << false << true;
        // Something is configured, so builtIn is false, but the neutral picture is the one that
        // counts and it is absent: the default asset is used.
        QTest::newRow("only female: default asset")
            << "f.png"
            << ""
            << ""
            << "" << false << "assets/images/profile_male.svg" << false << true;
        // The path is resolved against the host of the debug address, so "/api/v1" disappears from
        // the result. This is the one row that expects a network picture.
        QTest::newRow("debug source, relative")
            << ""
            << ""
            << "/media/guest.png"
            << "https://config.example.org/api/v1" << false
            << "https://config.example.org/media/guest.png" << true << false;
        // Without a host there is nothing to resolve against, so the file name is looked up in the
        // assets as outside debug.
        QTest::newRow("debug source without host")
            << ""
            << "m.png"
            << "/media/guest.svg"
            << "not an address" << false << "assets/images/guest.svg" << false << true;
        // A usable debug host makes no difference when there is no neutral picture to fetch.
        QTest::newRow("debug source, neutral absent")
            << ""
            << "m.png"
            << ""
            << "https://config.example.org" << false << "assets/images/profile_male.svg" << false
            << true;
    }
    void placeholder() {
        QFETCH(QString, female);
        QFETCH(QString, male);
        QFETCH(QString, neutral);
        QFETCH(QString, debugUrl);
        QFETCH(bool, builtIn);
        QFETCH(QString, path);
        QFETCH(bool, network);
        QFETCH(bool, svg);
        // Makes the table's empty cells into absent values, since choose takes optionals.
        auto opt = [](const QString& s) {
            return s.isEmpty() ? std::nullopt : std::optional(s.toStdString());
        };
        const auto p = ui::greeting::ProfilePlaceholder::choose(opt(female), opt(male),
                                                                opt(neutral), opt(debugUrl));
        QCOMPARE(p.builtIn, builtIn);
        QCOMPARE(p.path, path);
        QCOMPARE(p.network, network);
        QCOMPARE(p.isSvg, svg);
    }

    // The anonymous card draws a QR code that ZXing's reader reads back with the same data and
    // module count, modules on whole pixels. The next order's context, with other data, on the
    // same card (it stays on screen): the code is drawn again and reads back as the new data.
    // A change of the type (every linear symbology) or of the data is drawn at once too.
    void qrCodeReadsBack() {
        QList<QQmlError> warnings;
        const auto context = greetingtest::anonymousContext();
        const std::string data = context["order"]["loyalty"]["anonymousQrData"];
        auto v = card(QStringLiteral("greeting/WidgetAnonym.qml"), context, &warnings);
        QVERIFY(v);
        // A QPointer becomes null if the item is destroyed, which later shows whether the card
        // kept its code item over the change of order.
        QPointer<ui::greeting::WidgetBarcode> barcode = qobject_cast<ui::greeting::WidgetBarcode*>(
            uitest::findVisible(v->rootObject(), "anonymBarcode"));
        QVERIFY(barcode);
        QVERIFY(barcode->isGenerated());
        QCOMPARE(barcode->symbology(), QString("qr"));
        // Encoded separately by ZXing as the measure. Margin 0 and a requested size of 0 × 0 give
        // one pixel for each module, so the width is the module count.
        const auto expected = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                  .setMargin(0)
                                  .setEncoding(ZXing::CharacterSet::UTF8)
                                  .encode(data, 0, 0);
        QCOMPARE(barcode->moduleCount(), expected.width());
        QVERIFY(barcode->modulePixels() >= 2);

        // Photographs the window, cuts out the code item and decodes the picture, so the drawn
        // pixels are judged and not the item's data. Scene coordinates are used as image pixels,
        // which needs a device pixel ratio of 1.
        auto read = [&](ZXing::BarcodeFormats formats = ZXing::BarcodeFormat::QRCode) {
            QImage shot = v->grabWindow().convertToFormat(QImage::Format_Grayscale8);
            const QRectF r =
                barcode->mapRectToScene(QRectF(0, 0, barcode->width(), barcode->height()));
            // A white quiet zone around the code, as a printed code has.
            QImage framed(shot.width() + 80, shot.height() + 80, QImage::Format_Grayscale8);
            // A new QImage has undefined contents, so the white has to be painted before the code
            // is placed on it.
            framed.fill(255);
            QPainter p(&framed);
            // The offset of 40 is half of the 80 added to each side. toAlignedRect rounds
            // outwards, so no edge module is cut off.
            p.drawImage(QPointF(40, 40), shot.copy(r.toAlignedRect()));
            // Painting must be finished before the bytes are read below.
            p.end();
            // The view just points into framed, which has to outlive the call. The line length is
            // passed because QImage pads its lines to multiples of four bytes.
            return ZXing::ReadBarcode(
                ZXing::ImageView(framed.constBits(), framed.width(), framed.height(),
                                 ZXing::ImageFormat::Lum, int(framed.bytesPerLine())),
                ZXing::DecodeHints().setFormats(formats));
        };
        // Gives an empty text while nothing can be read, so QTRY_COMPARE can repeat it with a new
        // picture until the changed code has been drawn.
        auto readText = [&](ZXing::BarcodeFormats formats = ZXing::BarcodeFormat::QRCode) {
            const auto result = read(formats);
            return result.isValid() ? QString::fromStdWString(result.text()) : QString();
        };
        auto result = read();
        QVERIFY(result.isValid());
        QCOMPARE(QString::fromStdWString(result.text()), QString::fromStdString(data));
        // The symbol spans module count × module pixels.
        const auto& pos = result.position();
        // The corners are pixel positions and both ends count, hence the 1: 29 modules of 4 pixels
        // put them 115 apart and give 116. One module of deviation is allowed for the reader's
        // estimate.
        const int span = std::abs(pos.topRight().x - pos.topLeft().x) + 1;
        QVERIFY2(std::abs(span - barcode->moduleCount() * barcode->modulePixels()) <=
                     barcode->modulePixels(),
                 qPrintable(QString::number(span)));

        // Order 42, then order 1043 with its own data: the same card and code item, new code.
        const QString next = QStringLiteral("https://loyalty.example.org/join?order=1043");
        contexts->setContextJson(greetingtest::anonymousContext(next.toStdString()));
        QTRY_COMPARE(barcode->barcodeData(), next);
        // The item must have survived, and the lookup below must find the same one, so the card
        // has changed its code and not built a new item.
        QVERIFY(barcode);
        QCOMPARE(uitest::findVisible(v->rootObject(), "anonymBarcode"), barcode.data());
        QTRY_COMPARE(readText(), next);
        QVERIFY(barcode->isGenerated());
        uitest::screenshot(v.get(), QStringLiteral("greeting-anonym-next-order"));

        // The data and the type, changed on the same item: each change is drawn at once.
        barcode->setBarcodeData(QStringLiteral("1044"));
        QTRY_COMPARE(readText(), QString("1044"));
        barcode->setType(QStringLiteral("code128"));
        // The symbology follows the setter at once, so it is compared directly. The picture needs
        // a new frame and is therefore polled.
        QCOMPARE(barcode->symbology(), QString("code128"));
        QTRY_COMPARE(readText(ZXing::BarcodeFormat::Code128), QString("1044"));
        // (Data first: EAN-8 rejects "1044", which would be a logged fallback to a QR code.)
        barcode->setBarcodeData(QStringLiteral("96385074"));
        barcode->setType(QStringLiteral("EAN8 "));
        QCOMPARE(barcode->symbology(), QString("ean8"));
        QTRY_COMPARE(readText(ZXing::BarcodeFormat::EAN8), QString("96385074"));
        // Back to the QR code of the context, changed while hidden: made when shown again.
        barcode->setVisible(false);
        barcode->setType(QStringLiteral("qr"));
        barcode->setBarcodeData(next);
        // A hidden item does not encode on a change: both setters leave it without a code.
        QVERIFY(!barcode->isGenerated());
        barcode->setVisible(true);
        // Checked without waiting: becoming visible makes the code within the call, and just the
        // drawing comes later.
        QVERIFY(barcode->isGenerated());
        QTRY_COMPARE(readText(), next);

        // No level is given, so a message of another level would count too. None of the changes
        // above may have fallen back to a QR code.
        QVERIFY(logs->messages("Barcode error").empty());
        // Printed before the check, because a failed QVERIFY would not say which warnings there
        // were.
        for (const auto& w : warnings) qWarning() << w.toString();
        QVERIFY(warnings.isEmpty());
    }

    // Without QR data the texts take the whole inner width; both numbers of the invitation are
    // in the brand colour.
    void anonymWithoutCode() {
        auto context = greetingtest::anonymousContext("");
        auto v = card(QStringLiteral("greeting/WidgetAnonym.qml"), context, nullptr);
        QVERIFY(v);
        auto* root = v->rootObject();
        QVERIFY(!uitest::findVisible(root, "anonymBarcode"));
        auto* texts = uitest::findVisible(root, "anonymTexts");
        QVERIFY(texts);
        QCOMPARE(texts->width(), texts->parentItem()->width());
        auto* invitation = uitest::findVisible(root, "anonymInvitation");
        QVERIFY(invitation);
        // "ВСТУПИТЕ … |300| … |10|% НА |2| ЗАКАЗА": three numbers, each in the brand colour.
        const QString html = invitation->property("text").toString();
        const QString textColor = root->property("textColor").value<QColor>().name(QColor::HexArgb);
        // Three numbers split the text into 4 text runs and 3 digit runs, 7 in all. Four of them
        // carry the text colour, which leaves three for the numbers.
        QCOMPARE(html.count(QStringLiteral("<font")), 7);
        QCOMPARE(html.count(QStringLiteral("<font color=\"") + textColor + "\""), 4);
        const auto scale = support::registry::ServiceRegistry::instance()
                               .get<app::services::ServiceDisplayScale>();
        // The expected height goes through the scale service, so it fits the size of the loaded
        // view. The client card with a message is checked against the same 208.
        QCOMPARE(root->implicitHeight(), scale->scaleH(208));
    }

    // Heights and parts of the client card; a picture that does not load gives the placeholder.
    void clientCardItems() {
        // Declared before the server, so the folder is removed after the server that works in it
        // is gone.
        QTemporaryDir dir;
        greetingtest::PictureServer server(dir.path() + "/pictures");
        greetingtest::registerPictures(dir.path() + "/cache");
        // No such file is ever written, so the server answers with 404.
        const std::string broken = server.url("nobody.png");
        QList<QQmlError> warnings;
        auto v = card(QStringLiteral("greeting/WidgetClient.qml"),
                      greetingtest::clientContext("", false, broken), &warnings);
        QVERIFY(v);
        auto* root = v->rootObject();
        // These parts depend on the context alone and can be checked at once. The placeholder
        // needs the failed download and is waited for.
        QVERIFY(!uitest::findVisible(root, "clientPoints"));
        QVERIFY(!uitest::findVisible(root, "clientPointsDivider"));
        QVERIFY(!uitest::findVisible(root, "clientMessagePart"));
        QTRY_VERIFY(uitest::findVisible(root, "profilePlaceholder"));
        QVERIFY(!uitest::findVisible(root, "profilePhoto"));
        const auto scale = support::registry::ServiceRegistry::instance()
                               .get<app::services::ServiceDisplayScale>();
        QCOMPARE(root->implicitHeight(), scale->scaleH(100));

        // The same card gets a message and points, so it has to grow from 100 to 208 while on
        // screen.
        contexts->setContextJson(greetingtest::clientContext());
        QTRY_VERIFY(uitest::findVisible(root, "clientMessagePart"));
        QVERIFY(uitest::findVisible(root, "clientPoints"));
        QVERIFY(uitest::findVisible(root, "clientPointsDivider"));
        QCOMPARE(root->implicitHeight(), scale->scaleH(208));
        QCOMPARE(
            uitest::findVisible(root, "clientPointsValue")->property("text").toString(),
            QString::fromStdString(support::format::ToolsMapper::roundPrice_optionalDot(1250.0)));
        // The name column ends before the divider.
        auto* name = uitest::findVisible(root, "clientName");
        auto* divider = uitest::findVisible(root, "clientPointsDivider");
        // The two items may have different parents, so both edges are compared in scene
        // coordinates.
        QVERIFY(name->mapToScene(QPointF(name->width(), 0)).x() <=
                divider->mapToScene(QPointF(0, 0)).x());
        // The failed picture may warn about its 404, but a warning of another kind fails the test.
        for (const auto& w : warnings)
            if (!w.toString().contains("status 404")) QFAIL(qPrintable(w.toString()));
    }

    // On the square canvas's narrow card a short name is drawn whole, in a smaller size; only a
    // name too long even at the smallest size ends in an ellipsis.
    void clientNameShrinksBeforeItIsCut_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short") << "Анна" << false;
        QTest::newRow("long") << "Анна-Мария Александровна-Длинноименная" << true;
    }
    void clientNameShrinksBeforeItIsCut() {
        QFETCH(QString, name);
        QFETCH(bool, cut);
        ui->setDesign("classic", "dark");  // the largest name style
        Json context = greetingtest::clientContext();
        context["order"]["client"]["name"] = name.toStdString();
        // Set directly and not through card, which would load the view at 540 × 400 and so with
        // another scale.
        contexts->setContextJson(context);
        QList<QQmlError> warnings;
        // The scale of the 768 × 768 canvas, the width of its left column's card.
        auto v = ui->view(QStringLiteral("greeting/WidgetClient.qml"), QSize(768, 768), &warnings);
        QVERIFY(v);
        // Narrowed after loading, so the name has to adapt its size to a width that changes.
        v->rootObject()->setWidth(344);
        auto* text = uitest::findVisible(v->rootObject(), "clientName");
        QVERIFY(text);
        // Qt's Text reports truncated once it has cut the text with an ellipsis.
        QCOMPARE(text->property("truncated").toBool(), cut);
        // Guards against a name that is neither cut nor small enough and runs over its item. Half
        // a pixel is left for rounding.
        QVERIFY(text->property("contentWidth").toReal() <= text->width() + 0.5);
        QVERIFY(warnings.isEmpty());
    }

    // The client's photo is fetched through the picture provider, like the other pictures of
    // the context: its address never reaches the engine.
    void clientPhotoComesThroughThePictureProvider() {
        QTemporaryDir dir;
        greetingtest::PictureServer server(dir.path() + "/pictures");
        greetingtest::registerPictures(dir.path() + "/cache");
        // Draws one picture on the server and takes its address, so the download can succeed.
        const std::string photo = greetingtest::drawSlides(server, 1).front();
        QList<QQmlError> warnings;
        auto v = card(QStringLiteral("greeting/WidgetClient.qml"),
                      greetingtest::clientContext("", false, photo), &warnings);
        QVERIFY(v);
        auto* root = v->rootObject();
        // Status 1 is Image.Ready. The photo item may not be there in the first rounds, so it is
        // looked up before its property is read.
        QTRY_VERIFY(uitest::findVisible(root, "profilePhoto") &&
                    uitest::findVisible(root, "profilePhoto")->property("status").toInt() == 1);
        QVERIFY(!uitest::findVisible(root, "profilePlaceholder"));
        const QString source =
            uitest::findVisible(root, "profilePhoto")->property("source").toUrl().toString();
        // The image scheme hands the request to the provider registered as "picture", so the
        // engine does not load the address itself.
        QVERIFY2(source.startsWith("image://picture/"), qPrintable(source));
        QVERIFY(warnings.isEmpty());
    }
};

QTEST_MAIN(GreetingCardsTest)
#include "greetingcardstest.moc"
#include "support/events/ToolsEventBus.h"
