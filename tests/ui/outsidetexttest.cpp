// Text from outside is data. Every string field of the order context fixture gets markup: a
// picture on a local probe server, a picture in a local file (one that exists, one that does
// not) and a link. The home screen in each state, an alert with a server's error message and a
// toast then show it: no request reaches the probe, no file is opened, QML says nothing, and the
// markup is drawn as the characters it is made of.

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <set>
#include <string>

#include "HomeScreenshot.h"
#include "UiTestSupport.h"
#include "support/format/Json.h"
#include "testsupport/SourcePaths.h"
#include "ui/widgets/WidgetAlertModel.h"

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>
#endif

using namespace vitrel;
using support::format::Json;

namespace {

// Adds the markup to every string of the value, except under the keys kept as they are and
// amounts written as text ("450.00"), which are numbers to the reader (markup there would only
// make the whole context unreadable).
void markStrings(Json& value, const std::string& markup, const std::set<std::string>& keep) {
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if (!number.match(QString::fromStdString(text)).hasMatch()) value = text + markup;
    } else if (value.is_array()) {
        for (auto& element : value) markStrings(element, markup, keep);
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            if (!keep.count(it.key())) markStrings(it.value(), markup, keep);
    }
}

// QQuickText::TextFormat
constexpr int kPlainText = 0;

// Every text item under the item, visible or not.
void texts(QQuickItem* item, QList<QQuickItem*>& out) {
    if (item->inherits("QQuickText")) out << item;
    for (auto* child : item->childItems()) texts(child, out);
}

}  // namespace

class OutsideTextTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QHttpServer m_probe;
    quint16 m_port = 0;
    QStringList m_requests;
    int m_watch = -1;

    QString filePicture() const { return m_dir.filePath(QStringLiteral("probe.png")); }

    std::string markup() const {
        const std::string probe = "http://127.0.0.1:" + std::to_string(m_port);
        return " <img src=\"" + probe + "/probe.png\"><img src=\"file://" +
               filePicture().toStdString() + "\"><img src=\"file://" +
               m_dir.filePath(QStringLiteral("missing.png")).toStdString() + "\"><a href=\"" +
               probe + "/link\">ссылка</a><b>жирный</b>";
    }

    // Opens of the probe folder's files since the last call (Linux; elsewhere none are seen).
    int filesOpened() const {
        int opened = 0;
#ifdef Q_OS_LINUX
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_watch, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & IN_OPEN) ++opened;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
#endif
        return opened;
    }

    // What the display may show: every text that carries the markup is plain text and laid out,
    // and at least one of them is on screen.
    void checkDrawnAsText(QQuickItem* root) {
        QList<QQuickItem*> all;
        texts(root, all);
        int shown = 0;
        for (auto* text : all) {
            const QString content = text->property("text").toString();
            if (!content.contains(QStringLiteral("<img"))) continue;
            QVERIFY2(text->property("textFormat").toInt() == kPlainText,
                     qPrintable(text->objectName() + ": " + content.left(80)));
            if (text->isVisible() && text->width() > 0 && text->property("lineCount").toInt() > 0)
                ++shown;
        }
        QVERIFY(shown > 0);
    }

    void checkNothingReached() {
        QTest::qWait(300);  // a fetch or a file load would have started by now
        QVERIFY2(m_requests.isEmpty(), qPrintable(m_requests.join(", ")));
        QCOMPARE(filesOpened(), 0);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QFile picture(filePicture());
        QVERIFY(picture.open(QIODevice::WriteOnly));
        QImage(4, 4, QImage::Format_RGB32).save(&picture, "PNG");
        picture.close();
#ifdef Q_OS_LINUX
        m_watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(m_watch >= 0);
        QVERIFY(inotify_add_watch(m_watch, QFile::encodeName(m_dir.path()).constData(), IN_OPEN) >=
                0);
#endif
        m_probe.setMissingHandler(
            [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                m_requests << request.url().path();
                responder.write(QHttpServerResponder::StatusCode::NotFound);
            });
        m_port = m_probe.listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_port != 0);
    }
    void cleanupTestCase() {
#ifdef Q_OS_LINUX
        if (m_watch >= 0) ::close(m_watch);
#endif
    }
    void init() {
        m_requests.clear();
        filesOpened();  // forget what the set-up opened
    }

    // Columns of HomeScreenshot: each state in each preset, light, at 1024x768. "every field"
    // marks the fields that choose the state too.
    void homeScreen_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QSize>("size");
        for (const char* state : {"idle", "order", "anonymous", "payment", "paid", "every field"})
            for (const char* preset : {"basic", "classic", "modern"})
                QTest::newRow(qPrintable(QString("%1-%2").arg(state, preset)))
                    << state << preset << "light" << QSize(1024, 768);
    }
    void homeScreen() {
        uitest::HomeScreenshot shot;
        const bool opened = shot.open([this](const QString& state) {
            Json context = Json::parse(testsupport::fixtureText("models/app_context.json"));
            Json& order = context["order"];
            if (state == "idle") context["orderOpened"] = false;
            if (state == "anonymous") order.erase("client");
            if (state == "payment" || state == "paid") {
                context["currentIikoScreen"] = "OrderPayScreen";
                order["status"] = state == "paid" ? "Closed" : "Bill";
            }
            std::set<std::string> keep;
            if (state != "every field") keep = {"currentIikoScreen", "status"};
            markStrings(context, markup(), keep);
            return context;
        });
        QVERIFY(opened);
        uitest::settle(shot.view.get());
        checkNothingReached();
        if (shot.state != "idle") checkDrawnAsText(shot.root());
        // Long marked-up names may lie on pictures: the contrast scan is not the point here.
        shot.checkContrast = false;
        // Marked-up picture addresses are refused by our picture provider, with its own warning;
        // this environment has no bundled promotion stub picture (a relative file name).
        shot.warnings.removeIf([](const QQmlError& w) {
            return w.toString().contains(QStringLiteral("Not a picture address")) ||
                   w.toString().contains(QStringLiteral("Cannot open: file:basic/")) ||
                   w.toString().contains(QStringLiteral("Cannot open: file:classic/")) ||
                   w.toString().contains(QStringLiteral("Cannot open: file:modern/"));
        });
        shot.save(QStringLiteral("outside-text"));
    }

    // A server's error message reaches the staff in an alert; outside text reaches toasts too.
    void alertAndToast() {
        uitest::UiEnvironment env;
        QList<QQmlError> warnings;
        auto view = env.view(QStringLiteral("shell/NavigatorView.qml"), {1024, 768}, &warnings);
        QVERIFY(view);
        const QString text = QString::fromStdString("Код не найден" + markup());
        ui::widgets::WidgetAlertModel::Options options;
        options.title = text;
        options.message = text;
        options.buttonText = QStringLiteral("OK");
        auto running = uitest::start(ui::widgets::WidgetAlertModel::show(options, true));
        QTRY_VERIFY(uitest::findVisible(view->rootObject(), "primaryButton"));
        env.flushbar()->show(text, Qt::darkGray);
        QTRY_VERIFY(env.flushbar()->isShown());
        uitest::waitForRoutes(view->rootObject());
        uitest::settle(view.get());
        checkNothingReached();
        checkDrawnAsText(view->rootObject());
        uitest::screenshot(view.get(), QStringLiteral("outside-text-alert"));
        QStringList said;
        for (const auto& w : warnings) said << w.toString();
        QVERIFY2(said.isEmpty(), qPrintable(said.join("\n")));
    }
};

QTEST_MAIN(OutsideTextTest)
#include "outsidetexttest.moc"
