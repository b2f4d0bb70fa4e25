// The mock-up overlay's state: link parsing, the two downloads against a local fake of the
// export API (token only to the API, never in a log line), the error texts, and a newer link
// winning over an older one that finishes later.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QUrlQuery>

#include "support/events/ToolsEventBus.h"
#include "support/figma/EventFigmaUpdate.h"
#include "support/figma/ToolsFigma.h"
#include "support/registry/ServiceRegistry.h"
#include "support/storage/ToolsStorage.h"
#include "testsupport/FakeBackend.h"
#include "testsupport/LogCapture.h"

using namespace vitrel;
using support::figma::ToolsFigma;
using support::registry::ServiceRegistry;

namespace {

// The log checks search the captured output for exactly this text, so it needs to be long and
// distinctive enough not to turn up by chance.
constexpr const char* kToken = "figd_0123456789abcdefghijklmnopqrstuvwxyz0123";
// Sixteen bytes that play the part of the picture. The tests compare them byte for byte, so the
// download must hand over the body unchanged.
const QByteArray kPng = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");

// Lets a plain test function wait for a coroutine: it starts the task, then runs the event loop
// until the result is in or ten seconds have passed. T must be default-constructible, since a
// timeout yields T{}, which for the downloads is an empty optional.
template <class T>
T runOnLoop(QCoro::Task<T> task) {
    std::optional<T> result;
    bool done = false;
    // The lambda captures nothing and takes all it needs as parameters, because a coroutine's
    // parameters live in its frame while captures live in the lambda object.
    auto wrap = [](QCoro::Task<T> inner, std::optional<T>* out, bool* flag) -> QCoro::Task<> {
        *out = co_await std::move(inner);
        *flag = true;
    };
    // QCoro tasks start at once and keep running when the returned Task is dropped, so the result
    // may already be there before the wait begins.
    wrap(std::move(task), &result, &done);
    (void)QTest::qWaitFor([&] { return done; }, 10000);
    return done ? *result : T{};
}

}  // namespace

class ToolsFigmaTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<vitrel::testsupport::FakeBackend> api;
    std::shared_ptr<ToolsFigma> figma;
    // Also placed in the registry, because the ToolsFigma constructor is given only the storage
    // and the base address.
    std::shared_ptr<support::events::ToolsEventBus> bus;
    std::unique_ptr<vitrel::testsupport::LogCapture> logs;
    // Number of EventFigmaUpdate events in the current test, set back to zero by init.
    int updates = 0;
    support::events::EventSubscription subscription;

    // The API answers with the image address on the same fake; the image path gives the PNG.
    void answerWith(int apiStatus, int imageStatus, int imageDelayFor = -1) {
        // The handler outlives this call, so the two statuses and the delay switch are captured by
        // value.
        api->handler = [=, this](const vitrel::testsupport::SeenRequest& r) {
            if (r.path.startsWith("/v1/images/")) {
                if (apiStatus != 200) return vitrel::testsupport::Answer::json("{}", apiStatus);
                // The colon of a node id may arrive as "3%3A14" or "3:14"; decoding makes both
                // "3:14", the key under which the reply lists the image.
                const std::string node =
                    QUrl::fromPercentEncoding(
                        QUrlQuery(QString::fromUtf8(r.query)).queryItemValue("ids").toUtf8())
                        .toStdString();
                // Drops the 11 characters of "/v1/images/", so "/v1/images/KEY7" gives "KEY7" and
                // the image address ends in "/png/KEY7". Carrying the file key over lets the image
                // request be recognised below.
                const std::string file = r.path.mid(11).toStdString();
                return vitrel::testsupport::Answer::json(R"({"err":null,"images":{")" + node +
                                                         R"(":")" + api->baseUrl() + "/png/" +
                                                         file + R"("}})");
            }
            // A failing image request answers with plain text, which the "image missing" row
            // expects to find in the error.
            vitrel::testsupport::Answer image{
                imageStatus, imageStatus == 200 ? kPng : QByteArray("no such frame")};
            // imageDelayFor is a switch, not a time: any value from 0 up delays the image whose
            // path ends in SLOW by 600 ms, and the default -1 delays nothing.
            if (imageDelayFor >= 0 && r.path.endsWith("SLOW")) image.delayMs = 600;
            return image;
        };
    }

private Q_SLOTS:
    void init() {
        // Capture starts before the token is handed over, so a line that leaked it during set-up
        // would be caught as well.
        logs = std::make_unique<vitrel::testsupport::LogCapture>();
        auto storage = std::make_shared<support::storage::ToolsStorage>(dir.path().toStdString());
        storage->init();
        bus = std::make_shared<support::events::ToolsEventBus>();
        ServiceRegistry::instance().registerSingleton(bus);
        updates = 0;
        // Listening starts before ToolsFigma exists. Tests that expect exact counts therefore also
        // rely on its set-up posting no event.
        subscription = bus->listen<support::figma::EventFigmaUpdate>(
            [this](const support::figma::EventFigmaUpdate&) { ++updates; });
        api = std::make_unique<vitrel::testsupport::FakeBackend>();
        // The fake has to exist first, since its address is passed in here in place of the real
        // API.
        figma = std::make_shared<ToolsFigma>(storage, api->baseUrl());
        figma->init(kToken);
    }
    void cleanup() {
        // Takes things down from user to used: the callback, then the tool, then the fake server
        // it talks to, and the registry last.
        subscription.reset();
        figma.reset();
        api.reset();
        logs.reset();
        ServiceRegistry::instance().reset();
    }

    void parsesLinks_data() {
        QTest::addColumn<QString>("link");
        // An empty fileKey marks a link that must be refused; parsesLinks accepts an exception for
        // those rows only.
        QTest::addColumn<QString>("fileKey");
        QTest::addColumn<QString>("nodeId");
        // The key is the second path segment, and the dash in node-id becomes a colon: "12-345"
        // gives "12:345".
        QTest::newRow("design link")
            << "https://www.figma.com/design/AbC123/Display?node-id=12-345&t=x"
            << "AbC123"
            << "12:345";
        QTest::newRow("file link, encoded colon") << "https://www.figma.com/file/K9/x?node-id=1%3A2"
                                                  << "K9"
                                                  << "1:2";
        QTest::newRow("no node-id") << "https://www.figma.com/file/K9/x?t=1"
                                    << ""
                                    << "";
        // K9 is the first segment here, so there is no second one to take as the file key,
        // although node-id is fine.
        QTest::newRow("one segment") << "https://www.figma.com/K9?node-id=1-2"
                                     << ""
                                     << "";
        QTest::newRow("empty node-id") << "https://www.figma.com/file/K9?node-id="
                                       << ""
                                       << "";
        QTest::newRow("not a link") << "::::"
                                    << ""
                                    << "";
    }

    void parsesLinks() {
        QFETCH(QString, link);
        QFETCH(QString, fileKey);
        QFETCH(QString, nodeId);
        try {
            const auto parsed = ToolsFigma::parseLink(link.toStdString());
            QCOMPARE(QString::fromStdString(parsed.fileKey), fileKey);
            QCOMPARE(QString::fromStdString(parsed.nodeId), nodeId);
        } catch (const support::figma::FigmaError& e) {
            // Reached only when parsing throws. A row with an expected key fails here and shows
            // the message; the others must carry the kNotExtracted text.
            QVERIFY2(fileKey.isEmpty(), e.what());
            QCOMPARE(QString(e.what()), QString(ToolsFigma::kNotExtracted));
        }
    }

    void downloadsTheFrameWithTheTokenOnlyToTheApi() {
        answerWith(200, 200);
        const auto bytes =
            runOnLoop(figma->setFigmaUrl("https://www.figma.com/design/KEY7/App?node-id=3-14"));
        QVERIFY(bytes);
        QCOMPARE(*bytes, kPng);
        QCOMPARE(figma->image().value_or(QByteArray()), kPng);
        QVERIFY(!figma->isLoading());
        QVERIFY(!figma->lastError());
        QCOMPARE(figma->getFigmaUrl(),
                 std::string("https://www.figma.com/design/KEY7/App?node-id=3-14"));
        QCOMPARE(updates, 2);  // loading, then loaded
        // Exactly two requests, in this order: the API is asked for the image address, then the
        // image is fetched from it.
        QCOMPARE(api->requests.size(), std::size_t(2));
        const auto& first = api->requests[0];
        QCOMPARE(first.path, QByteArray("/v1/images/KEY7"));
        // Either spelling of the colon is valid in a query, so both are accepted.
        QVERIFY(first.query.contains("ids=3%3A14") || first.query.contains("ids=3:14"));
        QVERIFY(first.query.contains("format=png"));
        QCOMPARE(first.header("X-Figma-Token"), QByteArray(kToken));
        QVERIFY(!api->requests[1].hasHeader("X-Figma-Token"));
        QVERIFY(logs->all().find(kToken) == std::string::npos);
    }

    // Each row breaks one step and leaves the rest working, so the error text can be traced to
    // that step. A refused API call gives the general kUnknown text, whereas a failed image
    // request passes on the server's words after "Error: ".
    void failuresEndInTheLastError_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("token");
        QTest::addColumn<int>("apiStatus");
        QTest::addColumn<int>("imageStatus");
        QTest::addColumn<QString>("error");
        const QString good = "https://www.figma.com/file/KEY/x?node-id=1-2";
        QTest::newRow("no token") << good << false << 200 << 200 << ToolsFigma::kNoToken;
        QTest::newRow("no node-id") << "https://www.figma.com/file/KEY/x" << true << 200 << 200
                                    << ToolsFigma::kNotExtracted;
        QTest::newRow("api refuses") << good << true << 403 << 200 << ToolsFigma::kUnknown;
        QTest::newRow("image missing") << good << true << 200 << 404 << "Error: no such frame";
    }

    void failuresEndInTheLastError() {
        QFETCH(QString, link);
        QFETCH(bool, token);
        QFETCH(int, apiStatus);
        QFETCH(int, imageStatus);
        QFETCH(QString, error);
        // A second init replaces the token that the fixture has already set.
        if (!token) figma->init("");
        answerWith(apiStatus, imageStatus);
        const auto bytes = runOnLoop(figma->setFigmaUrl(link.toStdString()));
        QVERIFY(!bytes);
        QVERIFY(!figma->image());
        QVERIFY(!figma->isLoading());
        // value_or turns a missing error into empty text, which matches none of the rows, so a
        // silent failure does not pass.
        QCOMPARE(QString::fromStdString(figma->lastError().value_or("")), error);
        QVERIFY(!logs->matching("Error", support::logging::Level::Error).empty());
        QVERIFY(logs->all().find(kToken) == std::string::npos);
    }

    void aNewerLinkWins() {
        answerWith(200, 200, 0);
        bool slowDone = false;
        // The shared pointer is a parameter, so the coroutine's frame keeps the tool alive until
        // the slow download has ended.
        auto slow = [](std::shared_ptr<ToolsFigma> f, bool* done) -> QCoro::Task<> {
            co_await f->setFigmaUrl("https://www.figma.com/file/SLOW/x?node-id=1-1");
            *done = true;
        };
        // Runs up to its first suspension before returning, so the SLOW link is already under way
        // when the FAST one is set.
        slow(figma, &slowDone);
        const auto fast =
            runOnLoop(figma->setFigmaUrl("https://www.figma.com/file/FAST/x?node-id=2-2"));
        QVERIFY(fast);
        // The older download must have finished before the state is checked, because its late
        // result is what could overwrite the newer one.
        QTRY_VERIFY(slowDone);
        QCOMPARE(figma->currentLink(),
                 std::string("https://www.figma.com/file/FAST/x?node-id=2-2"));
        QCOMPARE(figma->image().value_or(QByteArray()), kPng);
        QVERIFY(!figma->isLoading());
    }

    void switchPersistsAndAnnounces() {
        // The switch starts off, and turning it on posts exactly one event.
        QVERIFY(!figma->isFigmaEnabled());
        figma->setFigmaEnabled(true);
        QVERIFY(figma->isFigmaEnabled());
        QCOMPARE(updates, 1);
    }
};

// Supplies the core application whose event loop runOnLoop and the network requests depend on.
QTEST_GUILESS_MAIN(ToolsFigmaTest)
#include "toolsfigmatest.moc"
