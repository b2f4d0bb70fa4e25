#pragma once
// The main navigator: the stack of screens and modal dialogs above the home screen. Non-UI code
// reaches the UI through it (it is what the application's navigator key stands for). The stack
// is a list model; the application root draws one layer per route, bottom to top. A closed
// route stays in the list, marked closing, for its exit transition, then leaves it.

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QUrl>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

class QQmlEngine;
class QJSEngine;
class QTimer;

namespace vitrel::ui::shell {

class RouteCompletion;

class ToolsNavigator : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// Routes on the stack that are not closing.
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    /// Name of the topmost route that is not closing; empty when there is none.
    Q_PROPERTY(QString currentRouteName READ currentRouteName NOTIFY currentRouteNameChanged)
    /// Id of the topmost route that is not closing; 0 when there is none.
    Q_PROPERTY(int topRouteId READ topRouteId NOTIFY topRouteIdChanged)
    /// Whether the application root shows the stack.
    Q_PROPERTY(bool mounted READ isMounted WRITE setMounted NOTIFY mountedChanged)

public:
    /// How a route enters and leaves.
    enum class Kind {
        Fade,      ///< a page fading in and out
        Platform,  ///< a page sliding in from the side
        Dialog,    ///< a modal dialog over what is below
    };
    Q_ENUM(Kind)

    enum Role {
        RouteIdRole = Qt::UserRole + 1,  ///< int: the route's id, unique in the process
        SourceRole,                      ///< url: the QML file of the page
        PropertiesRole,                  ///< object: initial properties (dialogs get "routeId")
        RouteNameRole,                   ///< string: the route's name
        KindRole,                        ///< Kind
        CancelableRole,                  ///< bool: a dialog the user may close
        ClosingRole,                     ///< bool: closed, running its exit transition
        ShownAtOnceRole,                 ///< bool: opened before mounting, shown without fade
    };

    struct Route {
        QUrl source;
        QVariantMap properties;
        /// Empty: the page's file name without extension ("ScreenHome").
        QString name;
        Kind kind = Kind::Fade;
        bool isCancelable = true;
    };

    /// Told of every route change: "push" or "pop" and the route's name.
    using RouteObserver = std::function<void(const QString& action, const QString& routeName)>;

    static constexpr std::chrono::milliseconds kPageTransition{300};
    static constexpr std::chrono::milliseconds kDialogTransition{200};

    /// No default constructor: QML must take the registry's instance from create() (a
    /// default-constructible singleton would be made anew by every engine).
    explicit ToolsNavigator(QObject* parent);
    ~ToolsNavigator() override;

    /// The registry's instance, owned by C++.
    static ToolsNavigator* create(QQmlEngine*, QJSEngine*);

    /// Pushes the route and completes with the value it is closed with (no value when it is
    /// popped without one or removed by clearBackStack).
    QCoro::Task<QVariant> push(Route route);
    /// Pushes the route without waiting; `onClosed` gets the close value. Gives the route's id.
    int open(Route route, std::function<void(const QVariant&)> onClosed = {});

    /// A fading page; gives its id.
    Q_INVOKABLE int pushPage(const QUrl& source, const QVariantMap& properties = {},
                             const QString& name = {});
    /// A page in the platform's sliding style (the hidden debug screen); gives its id.
    Q_INVOKABLE int pushPlatformStyle(const QUrl& source, const QVariantMap& properties = {},
                                      const QString& name = {});
    /// Whether more than one route is open.
    Q_INVOKABLE bool canPop() const;
    /// Closes the topmost route with the value, only when canPop().
    Q_INVOKABLE void pop(const QVariant& result = {});
    /// Closes that route wherever it is in the stack; unknown or closed ids are ignored.
    Q_INVOKABLE void closeRoute(int routeId, const QVariant& result = {});
    /// Closes every route but the first.
    Q_INVOKABLE void clearBackStack();
    /// The system back action: closes a cancelable dialog without a value, ignores a dialog
    /// that is not cancelable, pops a page when it can.
    Q_INVOKABLE void back();

    int depth() const;
    QString currentRouteName() const;
    bool isMounted() const { return m_mounted; }
    void setMounted(bool mounted);
    /// Mounted with at least one route: there is a screen to show something in.
    bool hasContext() const;
    /// Adds an observer of route changes (the error reporter's breadcrumbs, for example).
    void addRouteObserver(RouteObserver observer);
    /// Names of the routes that are not closing, bottom first.
    QStringList routeNames() const;
    /// Id of the topmost route that is not closing; 0 when there is none.
    int topRouteId() const;

    // QAbstractListModel
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void depthChanged();
    void currentRouteNameChanged();
    void topRouteIdChanged();
    void mountedChanged();

private:
    struct Entry {
        int id = 0;
        Route route;
        bool closing = false;
        /// Opened before the stack was mounted: part of the window's first picture, so it
        /// comes without an entry transition.
        bool shownAtOnce = false;
        std::shared_ptr<RouteCompletion> completion;
        std::function<void(const QVariant&)> onClosed;
    };

    int insert(Route route, std::shared_ptr<RouteCompletion> completion,
               std::function<void(const QVariant&)> onClosed);
    void close(std::size_t row, const QVariant& result);
    void removeClosed(int routeId);
    int activeTopRow() const;
    struct StackState {
        int depth;
        QString name;
        int top;
    };
    StackState stackState() const { return {depth(), currentRouteName(), topRouteId()}; }
    void notifyStackChange(const StackState& before);

    void notifyObservers(const QString& action, const QString& routeName) const;

    std::vector<Entry> m_entries;
    std::vector<RouteObserver> m_observers;
    int m_nextId = 1;
    bool m_mounted = false;
};

}  // namespace vitrel::ui::shell
