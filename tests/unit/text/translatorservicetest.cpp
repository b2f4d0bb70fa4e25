// The translation table file: its reader and the table that start-up fills from it.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <QCoro/QCoroTask>

#include "app/branding/text/AppTranslates.h"
#include "app/branding/text/Translate.h"
#include "app/branding/text/TranslatorService.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RunTask.h"
#include "testsupport/SourcePaths.h"
#include "testsupport/TestFiles.h"

using namespace vitrel::app::branding;
using vitrel::testsupport::failureOf;
using vitrel::testsupport::run;

namespace {

/// Rows as one line of text: "key{lang=text,lang=text}" joined by "; ", line breaks as "⏎".
QString describe(const ReadTranslateFileResult& result) {
    QStringList rows;
    for (const TranslateRow& row : result.rows) {
        QStringList texts;
        // Languages come out in the map's order, not in column order: a header of ru then en still
        // gives "en=Order,ru=Заказ". Expected strings in parse_data have to follow that.
        for (const auto& [language, text] : row.texts)
            texts << QString::fromStdString(language) + "=" + QString::fromStdString(text);
        rows << QString::fromStdString(row.key) + "{" + texts.join(",") + "}";
    }
    return rows.join("; ").replace("\n", "⏎");
}

std::filesystem::path fsPath(const QString& path) {
    return path.toStdString();
}

}  // namespace

// Qt Test runs each private slot as a test, and parse once per row of parse_data. The tests that
// read files make their own temporary folder, except the last, which reads the real assets.
class TranslatorServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void invalidUtf8LineIsReportedAndSkipped();
    void readsFromTheAssetsFolder();
    void missingFileFailsTheRead();
    void largeFileIsReadButOversizedOneIsRefused();
    void initKeepsTheRussianTexts();
    void initOnMissingFileLogsAndKeepsTheTable();
    void shippedTableMatchesTheDefaults();
};

void TranslatorServiceTest::parse_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("rows");

    // " RU " becomes ru, so a lookup by lower-case code works however the header was typed.
    QTest::newRow("header languages are lower-cased and trimmed")
        << QByteArray("Ключ\t RU \ten\norderTitle\tЗаказ\tOrder\n")
        << "orderTitle{en=Order,ru=Заказ}";
    QTest::newRow("spaces inside the key are dropped")
        << QByteArray("Ключ\tru\norder Title\tЗаказ\n") << "orderTitle{ru=Заказ}";
    // Once the spaces are dropped this key is empty, which makes the line count as no row; the
    // blank line after it goes the same way. The last line has no line end and must still be read.
    QTest::newRow("a key of spaces adds no row")
        << QByteArray("Ключ\tru\n   \tЗаказ\n\nalertError\tОшибка") << "alertError{ru=Ошибка}";
    // The header decides which languages a row has. A missing cell gives an empty text for en, not
    // a missing entry.
    QTest::newRow("missing trailing column is an empty text")
        << QByteArray("Ключ\tru\ten\nalertError\tОшибка\n") << "alertError{en=,ru=Ошибка}";
    QTest::newRow("extra columns are ignored")
        << QByteArray("Ключ\tru\nalertError\tОшибка\tError\n") << "alertError{ru=Ошибка}";
    // The CR has to go along with the LF, or the last column would read "Error\r". The second row
    // also lacks its en cell.
    QTest::newRow("CR LF line ends")
        << QByteArray("Ключ\tru\ten\r\nalertError\tОшибка\tError\r\nalertAccept\tПонятно\r\n")
        << "alertError{en=Error,ru=Ошибка}; alertAccept{en=,ru=Понятно}";
    // The file holds a backslash and the letter n, two characters that become one line break.
    // Spaces around a text are kept, unlike those in a key.
    QTest::newRow("backslash-n is a line break, other spaces are kept")
        << QByteArray("Ключ\tru\nrecommendationsTitle\t Рекомендуем\\nпопробовать \n")
        << "recommendationsTitle{ru= Рекомендуем⏎попробовать }";
    QTest::newRow("no-break space and line separator pass unchanged")
        << QByteArray("Ключ\tru\nk\tв\xC2\xA0ресторане\xE2\x80\xA8№\n")
        << QString::fromUtf8("k{ru=в\xC2\xA0ресторане\xE2\x80\xA8№}");
    // Until a header has been read there are no languages to file a text under, so the text is
    // dropped while the key still makes a row.
    QTest::newRow("rows before the header have no texts")
        << QByteArray("early\tРано\nКлюч\tru\nlate\tПоздно\n") << "early{}; late{ru=Поздно}";
    // Both "Ключ" and "Ключи" in the first cell mark a header. The new header replaces the
    // languages of the earlier one, so b has en and no ru.
    QTest::newRow("a second header switches the languages")
        << QByteArray("Ключ\tru\na\tА\nКлючи\ten\nb\tB\n") << "a{ru=А}; b{en=B}";
    // The three mark bytes stand directly before the first cell and must not hide the header. If
    // they did, a would come out without texts.
    QTest::newRow("byte-order mark before the header")
        << QByteArray("\xEF\xBB\xBFКлюч\tru\na\tА\n") << "a{ru=А}";
    QTest::newRow("empty file") << QByteArray() << "";
    QTest::newRow("header only, no line end") << QByteArray("Ключ\tru") << "";
    // The length is given because the constructor would otherwise stop at the NUL. It counts
    // bytes: 8 for the four Cyrillic letters, 4 for the tab, "ru" and line end, then 6 for the
    // second line, 18 in all. QChar(0) is added separately for the same reason.
    QTest::newRow("NUL bytes are ordinary characters")
        << QByteArray("Ключ\tru\na\tx\0y\n", 18) << QString("a{ru=x") + QChar(0) + "y}";
}

void TranslatorServiceTest::parse() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, rows);
    const auto result =
        TranslatorService::parse(std::string_view(contents.constData(), size_t(contents.size())));
    QCOMPARE(describe(result), rows);
    // None of the odd but accepted inputs above may leave an error text; only a malformed line
    // does that, as the next test shows.
    QCOMPARE(QString::fromStdString(result.error), QString());
}

// One bad line costs only itself: the row after it is still read, and the bad line is reported in
// the error text. FF and FE can never occur in UTF-8, and each is shown as one replacement
// character.
void TranslatorServiceTest::invalidUtf8LineIsReportedAndSkipped() {
    const QByteArray contents("Ключ\tru\nbad\t\xFF\xFEtext\ngood\tДа\n");
    const auto result =
        TranslatorService::parse(std::string_view(contents.constData(), size_t(contents.size())));
    QCOMPARE(describe(result), QString("good{ru=Да}"));
    // The line is shown with its broken bytes replaced, so the error text stays valid UTF-8.
    QCOMPARE(QString::fromStdString(result.error),
             QString::fromUtf8("Неверный формат [bad\t\uFFFD\uFFFDtext]\n"));
}

void TranslatorServiceTest::readsFromTheAssetsFolder() {
    QTemporaryDir dir;
    QVERIFY(vitrel::testsupport::writeFile(dir.filePath("translate.txt"),
                                           "Ключ\tru\norderTitle\tЗаказ №\n"));
    // A folder given with or without a closing slash has to lead to the same file.
    for (const QString& folder : {dir.path(), dir.path() + "/"}) {
        const TranslatorService reader(fsPath(folder));
        QCOMPARE(describe(run(reader.readTranslate())), QString("orderTitle{ru=Заказ №}"));
    }
}

void TranslatorServiceTest::missingFileFailsTheRead() {
    QTemporaryDir dir;
    TranslatorService reader(fsPath(dir.filePath("nowhere")));
    auto failure = failureOf<TranslateFileError>(reader.readTranslate());
    QVERIFY(failure);
    // The message has to name the file, so that a log line built from it tells what was missing.
    QVERIFY2(QString(failure->what()).contains("translate.txt"), failure->what());

    // A folder in place of the file fails the same way.
    QVERIFY(QDir(dir.path()).mkpath("translate.txt"));
    // The same reader is pointed at another folder, which shows that the path is taken at the time
    // of the read. Here the message need only be non-empty.
    reader.setAssetsFolder(fsPath(dir.path()));
    failure = failureOf<TranslateFileError>(reader.readTranslate());
    QVERIFY(failure);
    QVERIFY(!std::string_view(failure->what()).empty());
}

void TranslatorServiceTest::largeFileIsReadButOversizedOneIsRefused() {
    QTemporaryDir dir;
    // 10 MB in one text, then a row that must still be found.
    QByteArray contents("Ключ\tru\nhuge\t");
    contents += QByteArray(qsizetype{10} * 1024 * 1024, 'x');
    contents += "\nalertError\tОшибка\n";
    QVERIFY(vitrel::testsupport::writeFile(dir.filePath("translate.txt"), contents));
    const TranslatorService reader(fsPath(dir.path()));
    const auto result = run(reader.readTranslate());
    QCOMPARE(result.rows.size(), size_t(2));
    // The whole text of 10 × 1024 × 1024 = 10485760 bytes must arrive, and the row behind it
    // proves that reading did not stop at the long line.
    QCOMPARE(result.rows[0].texts.at("ru").size(), size_t(10 * 1024 * 1024));
    QCOMPARE(result.rows[1].key, std::string("alertError"));

    QFile file(dir.filePath("translate.txt"));
    // The file was accepted just before, so this resize makes it longer, to one byte past the
    // limit, without having to build that much content in memory.
    QVERIFY(file.resize(qint64(TranslatorService::kMaxFileBytes) + 1));
    const auto failure = failureOf<TranslateFileError>(reader.readTranslate());
    QVERIFY(failure);
    QVERIFY2(QString(failure->what()).contains("too large"), failure->what());
}

// Fills the table through init() and checks what is kept. The en column stands before ru here, so
// the Russian text must be found by its header and not by position, and the broken last line must
// not spoil the rest.
void TranslatorServiceTest::initKeepsTheRussianTexts() {
    QTemporaryDir dir;
    QVERIFY(vitrel::testsupport::writeFile(
        dir.filePath("translate.txt"),
        "Ключ\ten\tru\n"
        "orderTitle\tOrder\tВаш заказ\n"
        "alertError\tError\n"  // no Russian text: keeps its default
        "alertAccept\tOK\t\n"  // empty Russian text: keeps its default
        "alertRepeat\tRetry\tЕщё раз\n"
        "alertRepeat\tRetry\tЕщё\\nраз\n"  // a later row wins
        "\xFF\n"));
    Translate translate(fsPath(dir.path()));
    QCOMPARE(translate.language(), std::string("ru"));
    run(translate.init());
    QCOMPARE(translate.getTranslate("orderTitle"), std::optional<std::string>("Ваш заказ"));
    QCOMPARE(translate.getTranslate("alertRepeat"), std::optional<std::string>("Ещё\nраз"));
    // A key without a Russian text, be it a missing cell or an empty one, is not stored at all.
    // getTranslate then gives nullopt, which lets a caller fall back to the default instead of
    // showing a blank.
    QCOMPARE(translate.getTranslate("alertError"), std::nullopt);
    QCOMPARE(translate.getTranslate("alertAccept"), std::nullopt);
    QCOMPARE(translate.getTranslate("unknown"), std::nullopt);
    // Only orderTitle and alertRepeat remain; the two alertRepeat rows count once.
    QCOMPARE(translate.size(), size_t(2));
}

void TranslatorServiceTest::initOnMissingFileLogsAndKeepsTheTable() {
    // The capture has to exist before init() runs, or the error logged there would be missed.
    vitrel::testsupport::LogCapture logs;
    QTemporaryDir dir;
    {
        // A bundle without the table starts with the built-in texts.
        Translate translate(fsPath(dir.path()));
        run(translate.init());
        QCOMPARE(translate.size(), size_t(0));
        // A missing file must neither throw out of init() nor be reported more than once at error
        // level.
        const auto errors = logs.matching("", vitrel::support::logging::Level::Error);
        QCOMPARE(errors.size(), std::size_t(1));
        QVERIFY(logs.all().find("translate.txt") != std::string::npos);
    }
    QVERIFY(vitrel::testsupport::writeFile(dir.filePath("translate.txt"),
                                           "Ключ\tru\norderTitle\tВаш заказ\n"));
    Translate translate(fsPath(dir.path()));
    run(translate.init());
    QVERIFY(QFile::remove(dir.filePath("translate.txt")));
    // The second init() finds no file. It must leave the rows of the first one in place rather
    // than clear the table before reading.
    run(translate.init());
    QCOMPARE(translate.getTranslate("orderTitle"), std::optional<std::string>("Ваш заказ"));
}

void TranslatorServiceTest::shippedTableMatchesTheDefaults() {
    const TranslatorService reader(
        std::filesystem::path(vitrel::testsupport::assetsDir().toStdString()));
    const auto result = run(reader.readTranslate());
    QCOMPARE(QString::fromStdString(result.error), QString());
    // Taken with the loop below, this means one row per key: each key has to be found, and the
    // count leaves no room for a stray or repeated row.
    QCOMPARE(result.rows.size(), kAppTranslatesCount);

    Translate translate(std::filesystem::path(vitrel::testsupport::assetsDir().toStdString()));
    run(translate.init());
    for (AppTranslates key : allAppTranslates()) {
        const std::string name(keyName(key));
        // Changing a text in the file or in defaultText alone fails here, so the two have to be
        // edited together.
        QCOMPARE(translate.getTranslate(name), std::optional<std::string>(defaultText(key)));
    }
}

QTEST_GUILESS_MAIN(TranslatorServiceTest)
#include "translatorservicetest.moc"
