/*
 * Checks how marked-up promotion and dish texts are turned into typed runs, coloured spans and
 * prepared strings. The data-driven tests hand a raw string to the code under test, flatten the
 * result into one compact line and compare that line with the expected one, so a failure shows all
 * runs at once. Marker tests call the splitter directly, while promotion tests go through a
 * Promotion built from JSON and so also cover line breaks, trimming and the line limit. The
 * remaining tests check spans, type tables and behaviour on very large inputs.
 */
#include <QtTest>

#include "app/models/Promotion.h"
#include "app/models/ToolsRichText.h"
#include "support/format/Json.h"

using namespace vitrel::app::models;
using vitrel::support::format::Json;

namespace {

/// Runs written compactly: "kind:text" joined by "|", line breaks as "⏎".
QString describe(const std::vector<TextItem>& runs) {
    QStringList out;
    for (const auto& run : runs) {
        QString text = QString::fromStdString(run.text());
        text.replace('\n', QStringLiteral("⏎"));
        // The type name is passed with its explicit size, so nothing here depends on a terminating
        // zero behind data().
        out << QString::fromUtf8(toString(run.type()).data(), toString(run.type()).size()) + ':' +
                   text;
    }
    return out.join('|');
}

QString marked(const QString& text) {
    return describe(ToolsRichText::splitMarkedText(text.toStdString()));
}

// Only "name" is set, so these tests also need fromJson() to accept an object without any other
// field.
Promotion promotion(const QString& name) {
    Json json = Json::object();
    json["name"] = name.toStdString();
    return Promotion::fromJson(json);
}

}  // namespace

class ToolsRichTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before markup() and calls that slot once per row. Column names and types
    // must match the QFETCH lines there, or the fetch fails at run time.
    void markup_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("runs");
        QTest::newRow("plain") << "Борщ"
                               << "text:Борщ";
        QTest::newRow("colour word in the middle") << "Скидка @GENERAL@25%@GENERAL@ на всё"
                                                   << "text:Скидка |general:25%|text: на всё";
        QTest::newRow("marker pair first: no empty run") << "@HINT@новинка@HINT@ меню"
                                                         << "hint:новинка|text: меню";
        // With nothing between the markers there would be no run at all, so the raw text is kept
        // as one plain run instead of an empty result.
        QTest::newRow("only a marker pair stays as it is") << "@GENERAL@@GENERAL@"
                                                           << "text:@GENERAL@@GENERAL@";
        QTest::newRow("unpaired marker colours the rest") << "до @ERROR@конца"
                                                          << "text:до |error:конца";
        QTest::newRow("lower-case markers") << "a @general_v2@b@General_V2@ c"
                                            << "text:a |generalV2:b|text: c";
        // The closing marker ends the string, and no empty text run follows the code.
        QTest::newRow("code") << "Код !code!ЛЕТО!code!"
                              << "text:Код |promocode:ЛЕТО";
        // Text inside a code is taken literally; colour markers there are neither removed nor
        // interpreted.
        QTest::newRow("colour marker inside a code stays") << "!code!@GREEN@X@GREEN@!code!"
                                                           << "promocode:@GREEN@X@GREEN@";
        // The single blank between the two pairs is a run of its own, which is why "text: " stands
        // between them.
        QTest::newRow("two colours") << "@PLAIN_1@a@PLAIN_1@ @HINT@b@HINT@"
                                     << "plain_1:a|text: |hint:b";
        // The marker that opens first wins: its run extends to its own closing marker, and the
        // HINT pair in between stays as ordinary characters.
        QTest::newRow("later marker inside an earlier colour run stays")
            << "@BASIC_1@x @HINT@y@HINT@@BASIC_1@"
            << "basic_1:x @HINT@y@HINT@";
        // The cut reaches from the first marker to the last one on the line, so the "б" between
        // the two sections disappears as well. Matching each pair separately would give "абв".
        QTest::newRow("two hidden sections on one line") << "а!hide!1!hide!б!hide!2!hide!в"
                                                         << "text:ав";
        QTest::newRow("hidden section across a line break") << "а!hide!1\n2!hide!б"
                                                            << "text:аб";
        // Unlike a line feed in the row above, a carriage return stops the match, so both markers
        // stay visible. describe() replaces only line feeds, hence the raw "\r" in the expected
        // text.
        QTest::newRow("carriage return ends a hidden section") << "а!hide!1\r2!hide!б"
                                                               << "text:а!hide!1\r2!hide!б";
        QTest::newRow("single hide marker stays") << "а!hide!б"
                                                  << "text:а!hide!б";
        QTest::newRow("hide is case-sensitive") << "а!HIDE!1!HIDE!б"
                                                << "text:а!HIDE!1!HIDE!б";
        // The input holds two characters, a backslash and the letter n, not a real line feed.
        QTest::newRow("backslash-n becomes a break") << "а\\nб"
                                                     << "text:а⏎б";
    }
    void markup() {
        QFETCH(QString, text);
        QFETCH(QString, runs);
        QCOMPARE(marked(text), runs);
    }

    void promotionNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lineLimit");
        QTest::addColumn<QString>("runs");
        // Shared by three rows: a leading code, a colour run, a "/n" break and a hidden tail. The
        // hidden tail must be missing from each expected result.
        const QString leto =
            "!code!ЛЕТО25!code! Скидка 25% на @GENERAL@все десерты@GENERAL@/nтолько до 31 "
            "августа!hide! внутр. акция 77!hide!";
        // The break is inserted after the blank that follows the code, so that blank ends the
        // first line and shows up as "text: ⏎". A limit of 0 keeps all lines.
        QTest::newRow("code gets its own line")
            << leto << 0
            << "promocode:ЛЕТО25|text: ⏎Скидка 25% на |general:все десерты|text:⏎только до 31 "
               "августа";
        // The limit counts the inserted break too: line one is the code and its blank, and
        // everything from the first break on is cut.
        QTest::newRow("one line keeps only the code") << leto << 1 << "promocode:ЛЕТО25|text: ";
        QTest::newRow("two lines")
            << leto << 2 << "promocode:ЛЕТО25|text: ⏎Скидка 25% на |general:все десерты";
        // Order matters here: the empty pair has to go before leading blanks are trimmed,
        // otherwise the two blanks behind it would not be at the start and would survive.
        QTest::newRow("empty code pair dropped first")
            << "!code!!code!  Каждый пятый кофе — @green@в подарок@green@" << 0
            << "text:Каждый пятый кофе — |green:в подарок";
        QTest::newRow("no-break and ideographic spaces trimmed")
            << "\u00A0\u3000\tКофе" << 0 << "text:Кофе";
        QTest::newRow("code without a space after it")
            << "!code!A!code!B" << 0 << "promocode:A|text:B";
        // The inserted break follows the last code and its blank, not the first code, so "A x B"
        // stays together on line one.
        QTest::newRow("longest code run on the first line")
            << "!code!A!code! x !code!B!code! y/nz" << 0
            << "promocode:A|text: x |promocode:B|text: ⏎y⏎z";
        // Four lines arrive through three spellings of a break; a limit of 3 keeps а, б and в and
        // drops г with the break before it.
        QTest::newRow("slash-n, backslash-n and real breaks alike")
            << "а/nб\\nв\nг" << 3 << "text:а⏎б⏎в";
        // "/n" inside a web address is part of it; next to one, or between words, it breaks.
        QTest::newRow("address path kept") << "Новинки на site.ru/novinki/nсмотрите" << 0
                                           << "text:Новинки на site.ru/novinki⏎смотрите";
        QTest::newRow("full address kept")
            << "https://cafe.example.com/news/n2025 и www.cafe.ru/n-menu" << 0
            << "text:https://cafe.example.com/news/n2025 и www.cafe.ru/n-menu";
        // After an address, "/n" is a break when a Cyrillic letter or the end of the text follows.
        // Latin letters, digits or a hyphen after it keep it as part of the path, as the
        // neighbouring rows show.
        QTest::newRow("break right after an address")
            << "Заходите на site.ru/nНовинки недели site.ru/n" << 0
            << "text:Заходите на site.ru⏎Новинки недели site.ru⏎";
        // "Mr/nx" breaks although a Latin letter follows, because no address stands before it.
        QTest::newRow("dates and abbreviations are no addresses")
            << "до 31.08/nвкл. т.д./nи Mr/nx" << 0 << "text:до 31.08⏎вкл. т.д.⏎и Mr⏎x";
        QTest::newRow("path segments of an address kept")
            << "site.ru/nnew/nline" << 0 << "text:site.ru/nnew/nline";
        QTest::newRow("a break ends the address: the next word is judged alone")
            << "site.ru/nНовое/nменю" << 0 << "text:site.ru⏎Новое⏎меню";
        QTest::newRow("a marker before the address") << "@GENERAL@vk.com/nashe_kafe@GENERAL@/nЖдём"
                                                     << 0 << "general:vk.com/nashe_kafe|text:⏎Ждём";
    }
    void promotionNames() {
        QFETCH(QString, name);
        QFETCH(int, lineLimit);
        QFETCH(QString, runs);
        QCOMPARE(describe(promotion(name).getNameTextItems(lineLimit)), runs);
    }

    void textItemText() {
        const TextItem item("Скидка", TextItemType::generalV2);
        QCOMPARE(QString::fromStdString(item.toString()),
                 QString("TextItem(text[Скидка] type[TextItemType.generalV2] args[])"));
        QVERIFY(colorTextItemTypes().front() == TextItemType::plain_1);
        QVERIFY(colorTextItemTypes().back() == TextItemType::hint);
        QVERIFY(isColor(TextItemType::tertiary) && !isColor(TextItemType::url));
        // Ties the two tables together: a colour type added without a marker, or a marker without
        // a type, changes one size and fails here.
        QCOMPARE(ToolsRichText::colorMarkers().size(), colorTextItemTypes().size());
    }

    void spans() {
        std::vector<TextItem> runs = {TextItem("скидка "),
                                      TextItem("leto", TextItemType::promocode),
                                      TextItem("всё", TextItemType::general),
                                      TextItem("пишите", TextItemType::email, "a@b.ru"),
                                      TextItem("сайт", TextItemType::url, "https://example.ru")};
        std::vector<std::string> asked;
        // Records the three colour names of the latest call and returns a fixed colour, so the
        // test can check both what was asked for and that the answer is used.
        const auto colorSwitch = [&](std::string_view basic, std::string_view classic,
                                     std::string_view modern) {
            asked = {std::string(basic), std::string(classic), std::string(modern)};
            return 0xFFD1B155u;
        };
        const auto spans = ToolsRichText::buildSpans(runs, std::nullopt, true, colorSwitch);
        QCOMPARE(spans.size(), runs.size());
        QCOMPARE(QString::fromStdString(spans[0].text), QString("СКИДКА "));
        QCOMPARE(spans[0].color, 0xFFFFFFFFu);  // white without a base colour
        QCOMPARE(QString::fromStdString(spans[1].text), QString("LETO"));
        QCOMPARE(spans[1].color, 0xFFD1B155u);
        QCOMPARE(asked, (std::vector<std::string>{"colorGeneralFF1E1E", "colorGeneralD1B155",
                                                  "colorGeneralFF6060"}));
        // Colour kinds keep the base colour; the highlight is painted where drawn.
        QCOMPARE(spans[2].color, 0xFFFFFFFFu);
        QVERIFY(spans[2].type == TextItemType::general);
        // The link comes from the run's argument, while the visible text stays "пишите"; "mailto:"
        // is added for e-mail runs only, and the url run below keeps its address unchanged.
        QCOMPARE(spans[3].link, std::string("mailto:a@b.ru"));
        QVERIFY(spans[3].pointingCursor && spans[4].pointingCursor && !spans[1].pointingCursor);
        QCOMPARE(spans[4].link, std::string("https://example.ru"));

        // Reuses the same runs with a base colour and without upper case. Getting "скидка " back
        // also shows that the first call left its input unmodified.
        const auto plain = ToolsRichText::buildSpans(runs, 0xFF101010u, false, colorSwitch);
        QCOMPARE(QString::fromStdString(plain[0].text), QString("скидка "));
        QCOMPARE(plain[0].color, 0xFF101010u);
    }

    void dishNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("prepared");
        QTest::newRow("two groups") << "Сет «Семейный» 1 200 ₽"
                                    << "Сет «Семейный» 1\u00A0200\u00A0₽";
        QTest::newRow("one group") << "Морс 150 ₽ за стакан"
                                   << "Морс 150\u00A0₽ за стакан";
        QTest::newRow("no ruble sign") << "Пицца 30 см"
                                       << "Пицца 30 см";
        // At most two digit groups before the sign are joined: the blank between 1 and 250 stays
        // ordinary, those before 000 and before ₽ become no-break spaces.
        QTest::newRow("three groups: the last two") << "Торт 1 250 000 ₽"
                                                    << "Торт 1 250\u00A0000\u00A0₽";
        QTest::newRow("two prices") << "12 ₽ и 1 000 ₽"
                                    << "12\u00A0₽ и 1\u00A0000\u00A0₽";
    }
    void dishNames() {
        QFETCH(QString, name);
        QFETCH(QString, prepared);
        QCOMPARE(QString::fromStdString(ToolsRichText::prepareDishName(name.toStdString())),
                 prepared);
    }

    void hostileTextsStayLinear() {
        // A quadratic pass over these sizes would run into the test's time limit.
        std::string markers;
        // Four iterations form one block: a general run that swallows the HINT markers inside it,
        // then x and y on either side of an empty HINT pair. That is three runs per block, and
        // 300000 / 4 * 3 = 225000.
        for (int i = 0; i < 300000; ++i) markers += i % 2 ? "@HINT@y" : "@GENERAL@x@HINT@";
        const auto runs = ToolsRichText::splitMarkedText(markers);
        QCOMPARE(runs.size(), std::size_t(225000));
        // The tail " 2 ₽" has 6 bytes, since the sign takes three in UTF-8. Each of its two blanks
        // grows by one byte, which gives 8.
        const std::string digits(std::size_t{10} * 1024 * 1024, '1');
        QCOMPARE(ToolsRichText::prepareDishName(digits + " 2 ₽").size(),
                 digits.size() + 8);  // two blanks became two-byte no-break spaces
        // A lone marker at the very end forces a search over the whole 5 MiB and finds no partner,
        // so the text must come back at full length.
        std::string hides(std::size_t{5} * 1024 * 1024, 'a');
        hides += "!hide!";
        QCOMPARE(ToolsRichText::prepareText(hides).front().text().size(), hides.size());
    }
};

QTEST_GUILESS_MAIN(ToolsRichTextTest)
#include "toolsrichtexttest.moc"
