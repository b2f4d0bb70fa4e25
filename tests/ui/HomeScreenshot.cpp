/*
 * Takes one screenshot row from start to finish: the constructor brings up the services, open()
 * reads the row and loads the home screen, and save() waits, checks and writes the picture. The
 * row's look, size and collected warnings are kept in members between the two calls, so save()
 * needs an open() that succeeded.
 */
#include "HomeScreenshot.h"

#include <QQmlEngine>
#include <QTest>
#include "support/events/ToolsEventBus.h"
#include "support/registry/ServiceRegistry.h"

namespace uitest {

// ui has to be built before contexts, because UiEnvironment makes sure the event bus located here
// is registered.
HomeScreenshot::HomeScreenshot()
    : link(std::make_unique<linktest::LinkEnvironment>("http://127.0.0.1:9")),
      ui(std::make_unique<UiEnvironment>()),
      contexts(std::make_shared<app::services::ServiceAppContext>(
          support::registry::locate<support::events::ToolsEventBus>())) {
    support::registry::ServiceRegistry::instance().registerSingleton(contexts);
}

HomeScreenshot::~HomeScreenshot() {
    // The view goes first: its engine appends to warnings, which is declared later and would
    // otherwise be destroyed before it.
    view.reset();
    contexts.reset();
    ui.reset();
    link.reset();
}

bool HomeScreenshot::open(
    const std::function<support::format::Json(const QString& state)>& contextOf) {
    QFETCH(QString, state);
    QFETCH(QString, preset);
    QFETCH(QString, theme);
    QFETCH(QSize, size);
    this->state = state;
    this->preset = preset;
    this->theme = theme;
    this->size = size;
    ui->setDesign(preset, theme);
    contexts->setContextJson(contextOf(state));
    view = ui->view(QStringLiteral("home/ScreenHome.qml"), size, &warnings);
    return view != nullptr;
}

void HomeScreenshot::save(const QString& prefix, const QString& expectedWarning) {
    QVERIFY(view);
    settle(view.get());
    if (checkContrast) {
        const QStringList unreadable = unreadableTexts(root());
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join("; ")));
    }
    screenshot(view.get(), prefix + "-" + state + "-" + lookName(preset, theme, size));
    QStringList unexpected;
    for (const auto& w : warnings)
        if (expectedWarning.isEmpty() || !w.toString().contains(expectedWarning))
            unexpected << w.toString();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join("\n")));
}

}  // namespace uitest
