#pragma once
// The home screen as the screenshot tests draw it: one row of uitest::addLookRows(states) at a
// time, with the link services (no backend), the UI registry entries and the app context
// service registered. A test opens the screen with the row's state, checks what it is about and
// then saves the picture, which also checks the contrast of every visible text and that QML
// said nothing.

#include <QList>
#include <QQmlError>
#include <QQuickView>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "UiTestSupport.h"
#include "app/services/intake/ServiceAppContext.h"
#include "support/format/Json.h"
#include "testsupport/LinkTestSupport.h"

namespace uitest {

class HomeScreenshot {
public:
    HomeScreenshot();
    ~HomeScreenshot();
    HomeScreenshot(const HomeScreenshot&) = delete;
    HomeScreenshot& operator=(const HomeScreenshot&) = delete;

    /// Reads the current row, sets its look and the context `contextOf(state)`, and opens the
    /// home screen at the row's size; false when it did not load. QML warnings are collected
    /// from then on.
    bool open(const std::function<support::format::Json(const QString& state)>& contextOf);

    QQuickItem* root() const { return view ? view->rootObject() : nullptr; }

    /// Lets the pictures on screen finish loading and a frame be drawn, checks that every
    /// visible text stands out from what it lies on (see checkContrast) and that no QML warning
    /// came (besides those
    /// containing `expectedWarning`, when given), and saves the picture as
    /// "<prefix>-<state>-<look>".
    void save(const QString& prefix, const QString& expectedWarning = {});

    std::unique_ptr<linktest::LinkEnvironment> link;
    std::unique_ptr<UiEnvironment> ui;
    std::shared_ptr<app::services::ServiceAppContext> contexts;
    std::unique_ptr<QQuickView> view;
    QString state;
    QString preset;
    QString theme;
    QSize size;
    QList<QQmlError> warnings;
    /// Off where texts lie on pictures or on shapes other than rectangles, which the contrast
    /// scan cannot see.
    bool checkContrast = true;
};

}  // namespace uitest
