#pragma once
// Shared by the UI tests: the registry entries the Vitrel.Ui module reads, offscreen views of
// its files, item lookup, taps, screenshots, coroutines running on the event loop, and the log
// capture.

#include <QList>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickView>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "app/branding/design/ServiceMirvelDesign.h"
#include "support/registry/ServiceRegistry.h"
#include "testsupport/LogCapture.h"
#include "ui/shell/ToolsFlushbar.h"
#include "ui/shell/ToolsNavigator.h"
#include "ui/shell/ToolsProgressIndicator.h"

namespace uitest {

using namespace vitrel;

/// Registers the event bus, design and display scale (when they are not registered yet), the
/// navigator, progress overlay and toasts, and what QML reads (ApplicationRoot::install).
/// The destructor empties the registry.
class UiEnvironment {
public:
    UiEnvironment();
    ~UiEnvironment();

    std::shared_ptr<ui::shell::ToolsNavigator> navigator() const;
    std::shared_ptr<ui::shell::ToolsProgressIndicator> progress() const;
    std::shared_ptr<ui::shell::ToolsFlushbar> flushbar() const;
    std::shared_ptr<app::branding::ServiceMirvelDesign> design() const;

    /// Preset and colour theme overrides, announced as a design update.
    void setDesign(const QString& preset, const QString& theme);

    /// An offscreen view of a module file ("shell/NavigatorView.qml") at that size, shown and
    /// exposed, with the display scale following its size. With `warnings`, every QML warning
    /// from the view's engine is added to it, from before the file is loaded on (so a binding
    /// that fails while the items are made is caught too).
    std::unique_ptr<QQuickView> view(const QString& file, QSize size = {1024, 768},
                                     QList<QQmlError>* warnings = nullptr);
};

/// The shared log capture, under the name the UI tests know it by.
using LogLines = testsupport::LogCapture;

/// The first item with that objectName under the root (the root included).
QQuickItem* find(QQuickItem* root, const QString& name);
/// The first visible item with that objectName.
QQuickItem* findVisible(QQuickItem* root, const QString& name);
/// A ListView scrolled to its end: its last row is an item that ends at the list's bottom edge
/// (or above it, when the rows do not fill the list).
bool showsItsEnd(QQuickItem* list);
/// A left click in the middle of the item.
void tap(QQuickItem* item);
/// A left click at a point of the window.
void tapAt(QQuickWindow* window, QPointF point);
/// Saves the window's picture as <build>/screenshots/ui/<name>.png.
void screenshot(QQuickWindow* window, const QString& name);
/// Waits until every route of the navigator view under the root has faded fully in, or out
/// while it closes: taps then reach it and pictures show it as it stays.
void waitForRoutes(QQuickItem* root);
/// The "model" object of the topmost route that is not closing (dialogs made from C++).
QObject* topRouteModel(const vitrel::ui::shell::ToolsNavigator& navigator);
template <class T>
T* topModel(const vitrel::ui::shell::ToolsNavigator& navigator) {
    return qobject_cast<T*>(topRouteModel(navigator));
}
/// Test data: the columns "preset", "theme" (QString) and "size" (QSize), one row for each
/// preset, light and dark, at 1024x768 and 768x768. With states, a "state" column (QString)
/// comes first and every state has all those rows.
void addLookRows(std::initializer_list<const char*> states = {});
/// "<preset>-<theme>-<width>x<height>": the look part of a screenshot's name and of a row's.
QString lookName(const QString& preset, const QString& theme, QSize size);
/// Every visible, non-empty text under the item that stands out less than the least contrast
/// of the palette from the nearest opaque rectangle it lies on (`background` when none), as
/// "text (colour on background: ratio)".
QStringList unreadableTexts(QQuickItem* root, QColor background = Qt::white);
/// Waits until no visible picture under the window's content is still loading and a frame has
/// been drawn after that.
void settle(QQuickWindow* window);

/// A coroutine running on the event loop, its value kept when it ends.
template <class T>
struct Running {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

template <class T>
std::shared_ptr<Running<T>> start(QCoro::Task<T> task) {
    auto state = std::make_shared<Running<T>>();
    auto wrapper = [](QCoro::Task<T> inner, std::shared_ptr<Running<T>> s) -> QCoro::Task<> {
        try {
            s->value.emplace(co_await std::move(inner));
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done = true;
    };
    wrapper(std::move(task), state);
    return state;
}

inline std::shared_ptr<Running<bool>> start(QCoro::Task<> task) {
    auto wrap = [](QCoro::Task<> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    };
    return start(wrap(std::move(task)));
}

}  // namespace uitest
