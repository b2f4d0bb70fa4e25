/*
 * Sets up the UI services in the process-wide registry, loads QML files into real windows and
 * gives tests the means to search, tap, wait for and photograph what is shown. UiEnvironment fills
 * the registry and empties it again, and the views it hands out rely on those entries while they
 * live. The free functions mostly walk the tree of visual items recursively. Helpers that use
 * QVERIFY leave only themselves on failure, so the calling test carries on unless it checks for
 * that.
 */
#include "UiTestSupport.h"

#include <QDir>
#include <QQmlEngine>
#include <QSignalSpy>
#include <algorithm>

#include "app/services/scale/ServiceDisplayScale.h"
#include "support/events/ToolsEventBus.h"
#include "ui/shell/ApplicationRoot.h"
#include "ui/shell/PictureImageProvider.h"
#include "ui/shell/UiPaths.h"
#include "ui/theme/DesignTokens.h"

namespace uitest {

using support::registry::ServiceRegistry;

// The bus, the display scale and the design are added only when absent, so a test or another
// environment can register its own beforehand. The navigator, progress indicator and flushbar are
// registered anew each time.
UiEnvironment::UiEnvironment() {
    auto& r = ServiceRegistry::instance();
    if (!r.isRegistered<support::events::ToolsEventBus>())
        r.registerSingleton(std::make_shared<support::events::ToolsEventBus>());
    if (!r.isRegistered<app::services::ServiceDisplayScale>())
        r.registerSingleton(std::make_shared<app::services::ServiceDisplayScale>());
    if (!r.isRegistered<app::branding::ServiceMirvelDesign>()) {
        auto design = std::make_shared<app::branding::ServiceMirvelDesign>();
        // The scale service is looked up on each call rather than captured, so the factor comes
        // from whichever instance is registered at that moment.
        design->setFontFactor([] {
            return ServiceRegistry::instance()
                .get<app::services::ServiceDisplayScale>()
                ->fontFactor();
        });
        r.registerSingleton(design);
    }
    r.registerSingleton(std::make_shared<ui::shell::ToolsNavigator>(nullptr));
    r.registerSingleton(std::make_shared<ui::shell::ToolsProgressIndicator>(nullptr));
    r.registerSingleton(std::make_shared<ui::shell::ToolsFlushbar>([] { return 0xFF8FC056u; },
                                                                   [] { return 0xFFE74C3Cu; }));
    ui::shell::ApplicationRoot::install(r);
    ui::shell::ApplicationRoot::registerQmlTypes();
}

// Empties the whole registry, including entries that others registered, so views and other users
// of the services should be gone by then.
UiEnvironment::~UiEnvironment() {
    ServiceRegistry::instance().reset();
}

std::shared_ptr<ui::shell::ToolsNavigator> UiEnvironment::navigator() const {
    return ServiceRegistry::instance().get<ui::shell::ToolsNavigator>();
}
std::shared_ptr<ui::shell::ToolsProgressIndicator> UiEnvironment::progress() const {
    return ServiceRegistry::instance().get<ui::shell::ToolsProgressIndicator>();
}
std::shared_ptr<ui::shell::ToolsFlushbar> UiEnvironment::flushbar() const {
    return ServiceRegistry::instance().get<ui::shell::ToolsFlushbar>();
}
std::shared_ptr<app::branding::ServiceMirvelDesign> UiEnvironment::design() const {
    return ServiceRegistry::instance().get<app::branding::ServiceMirvelDesign>();
}

// An empty string clears the setting (nullopt) instead of choosing a preset or theme with an empty
// name.
void UiEnvironment::setDesign(const QString& preset, const QString& theme) {
    auto d = design();
    d->setDesignConfigType(preset.isEmpty() ? std::nullopt : std::optional(preset.toStdString()));
    d->setDesignConfigColor(theme.isEmpty() ? std::nullopt : std::optional(theme.toStdString()));
}

// Returns null both when the QML fails to load, after logging its errors, and when the window is
// not exposed in time. The warnings list is held by pointer and must outlive the view.
std::unique_ptr<QQuickView> UiEnvironment::view(const QString& file, QSize size,
                                                QList<QQmlError>* warnings) {
    auto view = std::make_unique<QQuickView>();
    if (warnings)
        QObject::connect(view->engine(), &QQmlEngine::warnings, view.get(),
                         [warnings](const QList<QQmlError>& w) { *warnings << w; });
    // Import path, picture provider, size and display scale are all in place before setSource(),
    // since loading the QML already resolves imports and evaluates bindings.
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    ui::shell::PictureImageProvider::install(view->engine());
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(size);
    ServiceRegistry::instance().get<app::services::ServiceDisplayScale>()->init(
        app::services::ServiceDisplayScale::Window{double(size.width()), double(size.height()),
                                                   1.0});
    view->setSource(ui::shell::uiUrl(file));
    if (view->status() != QQuickView::Ready) {
        for (const auto& e : view->errors()) qWarning() << e.toString();
        return nullptr;
    }
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get())) return nullptr;
    return view;
}

// Depth first, parent before children: the first match in child order wins when several items
// share the name. A null root gives null.
QQuickItem* find(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (auto* found = find(child, name)) return found;
    return nullptr;
}

// A hidden item ends the search of its whole branch, so a visible match is found even if a hidden
// one of the same name comes earlier.
QQuickItem* findVisible(QQuickItem* root, const QString& name) {
    if (!root || !root->isVisible()) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (auto* found = findVisible(child, name)) return found;
    return nullptr;
}

// An empty list counts as showing its end. Otherwise the last row must exist as an item, be
// visible and end no more than half a pixel below the list's bottom edge. In a list 600 high, a
// last row ending at 450 or 600.3 passes, while one ending at 640 is 40 over and fails.
bool showsItsEnd(QQuickItem* list) {
    if (!list || !list->property("atYEnd").toBool()) return false;
    const int count = list->property("count").toInt();
    if (count == 0) return true;
    QQuickItem* last = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, last),
                              Q_ARG(int, count - 1));
    if (!last || !last->isVisible()) return false;
    const QRectF r = last->mapRectToItem(list, QRectF(0, 0, last->width(), last->height()));
    // Ends at the bottom edge, or above it when the rows do not fill the list.
    const qreal bottom = std::min(list->height(), r.bottom());
    return qAbs(r.bottom() - bottom) < 0.5 && r.top() < list->height();
}

void tapAt(QQuickWindow* window, QPointF point) {
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, point.toPoint());
}

// Clicks the item's centre, mapped to scene coordinates because tapAt() expects a point in the
// window.
void tap(QQuickItem* item) {
    QVERIFY(item);
    tapAt(item->window(), item->mapToScene(QPointF(item->width() / 2, item->height() / 2)));
}

void screenshot(QQuickWindow* window, const QString& name) {
    QDir().mkpath(QStringLiteral(VITREL_SCREENSHOTS));
    const QImage image = window->grabWindow();
    QVERIFY2(!image.isNull(), qPrintable(name));
    QVERIFY(image.save(QStringLiteral(VITREL_SCREENSHOTS "/") + name + QStringLiteral(".png")));
}

namespace {

// A route is at rest only at exactly 1 when open or 0 when closing; a closing route at 0.4 still
// counts as moving. Any such route in the tree is enough for true.
bool routesMoving(QQuickItem* item) {
    if (item->objectName().startsWith(QLatin1String("route_"))) {
        const qreal shown = item->property("shownState").toReal();
        if (shown != (item->property("closing").toBool() ? 0.0 : 1.0)) return true;
    }
    const auto children = item->childItems();
    return std::any_of(children.begin(), children.end(), routesMoving);
}

}  // namespace

void waitForRoutes(QQuickItem* root) {
    QVERIFY(root);
    QTRY_VERIFY(!routesMoving(root));
}

// Goes from the top row down, skipping routes that are closing. The first remaining route decides:
// if it has no model the result is null, and lower routes are not tried.
QObject* topRouteModel(const ui::shell::ToolsNavigator& navigator) {
    using ui::shell::ToolsNavigator;
    for (int row = navigator.rowCount() - 1; row >= 0; --row) {
        const QModelIndex index = navigator.index(row);
        if (navigator.data(index, ToolsNavigator::ClosingRole).toBool()) continue;
        const auto content = navigator.data(index, ToolsNavigator::PropertiesRole)
                                 .toMap()
                                 .value(QStringLiteral("contentProperties"))
                                 .toMap();
        return content.value(QStringLiteral("model")).value<QObject*>();
    }
    return nullptr;
}

// Each state gets 3 presets x 2 themes x 2 sizes = 12 rows, so two states make 24, named like
// "paid-basic-light-1024x768". Without states there is no "state" column, and a test that fetches
// one must pass states.
void addLookRows(std::initializer_list<const char*> states) {
    const bool withStates = states.size() > 0;
    if (withStates) QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QSize>("size");
    std::vector<const char*> rows(states);
    // One blank entry lets the loops below run once when there are no states.
    if (!withStates) rows.push_back("");
    for (const char* state : rows)
        for (const char* preset : {"basic", "classic", "modern"})
            for (const char* theme : {"light", "dark"})
                for (const QSize size : {QSize(1024, 768), QSize(768, 768)}) {
                    const QString look = lookName(preset, theme, size);
                    if (!withStates) {
                        QTest::newRow(qPrintable(look)) << preset << theme << size;
                        continue;
                    }
                    QTest::addRow("%s-%s", state, qPrintable(look))
                        << QString(state) << preset << theme << size;
                }
}

QString lookName(const QString& preset, const QString& theme, QSize size) {
    return QStringLiteral("%1-%2-%3x%4").arg(preset, theme).arg(size.width()).arg(size.height());
}

namespace {

// The background is passed by value, so a rectangle changes it for its own descendants but not for
// its siblings. Hidden or fully transparent items are skipped with everything inside them.
void collectUnreadable(QQuickItem* item, QColor background, QStringList& out) {
    using ui::theme::ColorRoles;
    if (!item->isVisible() || item->opacity() == 0) return;
    if (item->inherits("QQuickRectangle")) {
        const QColor c = item->property("color").value<QColor>();
        // Only an opaque fill replaces the background; a translucent one leaves the inherited
        // colour in force.
        if (c.alpha() == 255) background = c;
    }
    if (item->inherits("QQuickText") && !item->property("text").toString().trimmed().isEmpty()) {
        const QColor c = item->property("color").value<QColor>();
        const qreal ratio = ColorRoles::contrastRatio(c, background);
        if (ratio < ColorRoles::kMinContrast)
            out << QStringLiteral("%1 (%2 on %3: %4)")
                       .arg(item->property("text").toString(), c.name(), background.name())
                       .arg(ratio, 0, 'f', 1);
    }
    for (auto* child : item->childItems()) collectUnreadable(child, background, out);
}

// Only status 2 holds up the wait, so a picture that failed to load counts as finished. Hidden
// branches are ignored.
bool pictureLoading(QQuickItem* item) {
    if (!item->isVisible()) return false;
    // QQuickImageBase::Loading
    if (item->inherits("QQuickImageBase") && item->property("status").toInt() == 2) return true;
    const auto children = item->childItems();
    return std::any_of(children.begin(), children.end(), pictureLoading);
}

}  // namespace

// A null root gives an empty list, the same result as when every text is readable, so callers
// should check the root themselves.
QStringList unreadableTexts(QQuickItem* root, QColor background) {
    QStringList out;
    if (root) collectUnreadable(root, background, out);
    return out;
}

void settle(QQuickWindow* window) {
    QVERIFY(window);
    QTRY_VERIFY(!pictureLoading(window->contentItem()));
    // The spy is created before update() so that the requested frame cannot be missed, and after
    // the pictures have loaded so that earlier frames do not count.
    QSignalSpy frames(window, &QQuickWindow::frameSwapped);
    window->update();
    QTRY_VERIFY(!frames.isEmpty());
}

}  // namespace uitest
