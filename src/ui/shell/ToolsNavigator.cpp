/*
 * Keeps the routes in a vector, bottom first, and exposes them to QML as rows. Opening goes
 * through insert() and closing through close(), which only marks the entry; a timer later lets
 * removeClosed() erase it. Depth, top route and names skip marked entries, so the logical stack
 * changes at once while the row lives on for its transition. Both paths record a StackState before
 * the change and afterwards signal only what differs. A close value travels either through the
 * completion that push() awaits or through the onClosed callback.
 */
#include "ui/shell/ToolsNavigator.h"

#include <QFileInfo>
#include <QJSEngine>
#include <QPointer>
#include <QTimer>

#include "support/logging/Log.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/shell/RouteCompletion.h"

namespace vitrel::ui::shell {

ToolsNavigator::ToolsNavigator(QObject* parent) : QAbstractListModel(parent) {}

// Only awaited routes are answered here; the onClosed callbacks of routes still open do not run.
ToolsNavigator::~ToolsNavigator() {
    // Whoever still waits for a route gets "no value" rather than waiting forever.
    for (auto& entry : m_entries)
        if (entry.completion) entry.completion->complete({});
}

ToolsNavigator* ToolsNavigator::create(QQmlEngine*, QJSEngine*) {
    auto* navigator = support::registry::locate<ToolsNavigator>().get();
    QJSEngine::setObjectOwnership(navigator, QJSEngine::CppOwnership);
    return navigator;
}

// A QCoro task starts eagerly, so the route is already in the stack when the caller gets the task;
// awaiting it only waits for the close. The entry and the coroutine share the completion, which
// therefore outlives the removed row.
QCoro::Task<QVariant> ToolsNavigator::push(Route route) {
    auto completion = std::make_shared<RouteCompletion>();
    insert(std::move(route), completion, {});
    co_return co_await closeValue(completion);
}

int ToolsNavigator::open(Route route, std::function<void(const QVariant&)> onClosed) {
    return insert(std::move(route), nullptr, std::move(onClosed));
}

int ToolsNavigator::pushPage(const QUrl& source, const QVariantMap& properties,
                             const QString& name) {
    return open(Route{source, properties, name, Kind::Fade, true});
}

int ToolsNavigator::pushPlatformStyle(const QUrl& source, const QVariantMap& properties,
                                      const QString& name) {
    return open(Route{source, properties, name, Kind::Platform, true});
}

int ToolsNavigator::insert(Route route, std::shared_ptr<RouteCompletion> completion,
                           std::function<void(const QVariant&)> onClosed) {
    // completeBaseName() cuts only the last suffix: "Tools.debug.qml" gives "Tools.debug".
    if (route.name.isEmpty()) route.name = QFileInfo(route.source.path()).completeBaseName();
    const StackState before = stackState();
    Entry entry;
    entry.id = m_nextId++;
    entry.route = std::move(route);
    // Decided once, at insertion; mounting the stack later does not change it for routes already
    // in the list.
    entry.shownAtOnce = !m_mounted;
    // A dialog frame closes its own route.
    if (entry.route.kind == Kind::Dialog)
        entry.route.properties.insert(QStringLiteral("routeId"), entry.id);
    entry.completion = std::move(completion);
    entry.onClosed = std::move(onClosed);
    // Id and name are copied because the entry is moved into the vector, and a signal handler that
    // pushes may reallocate that vector. Nothing below may refer to the stored entry.
    const int id = entry.id;
    const QString name = entry.route.name;
    const int row = static_cast<int>(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.push_back(std::move(entry));
    endInsertRows();
    support::logging::logD("push " + name.toStdString());
    // Handlers of these signals may push or close routes themselves.
    notifyStackChange(before);
    notifyObservers(QStringLiteral("push"), name);
    return id;
}

// Counts open routes only: with one open and one still running its exit transition this is false,
// although the list has two rows.
bool ToolsNavigator::canPop() const {
    return depth() > 1;
}

void ToolsNavigator::pop(const QVariant& result) {
    if (!canPop()) return;
    // canPop() has ensured an open route, so the row cannot be -1 and the cast to an unsigned type
    // is sound.
    close(static_cast<std::size_t>(activeTopRow()), result);
}

// Unlike pop(), this does not ask canPop(), so it can close the last open route too.
void ToolsNavigator::closeRoute(int routeId, const QVariant& result) {
    for (std::size_t row = 0; row < m_entries.size(); ++row) {
        if (m_entries[row].id == routeId) {
            if (!m_entries[row].closing) close(row, result);
            // The search must end here: close() runs handlers and callbacks that may change the
            // vector being walked.
            return;
        }
    }
}

// The loop ends because close() marks a route at once, which lowers the depth before the next
// check: three open routes take two pops, top first. A route that a callback pushes meanwhile is
// popped as well.
void ToolsNavigator::clearBackStack() {
    while (canPop()) pop();
}

void ToolsNavigator::back() {
    const int row = activeTopRow();
    if (row < 0) return;
    const auto& top = m_entries[static_cast<std::size_t>(row)];
    if (top.route.kind == Kind::Dialog) {
        // Calls close() rather than pop(), so a cancelable dialog closes even when it is the only
        // open route.
        if (top.route.isCancelable) close(static_cast<std::size_t>(row), {});
        return;
    }
    pop();
}

void ToolsNavigator::close(std::size_t row, const QVariant& result) {
    const StackState before = stackState();
    Entry& entry = m_entries[row];
    // Set before any signal goes out, so that handlers asking for the depth or the top route no
    // longer count this one.
    entry.closing = true;
    const QModelIndex index = this->index(static_cast<int>(row));
    Q_EMIT dataChanged(index, index, {ClosingRole});
    support::logging::logD("pop " + entry.route.name.toStdString());
    const QString name = entry.route.name;

    // The timer carries the id, not the row, because rows can shift during the wait: if the row
    // below is erased first, a route closed in row 2 is found in row 1.
    const int id = entry.id;
    const auto transition = entry.route.kind == Kind::Dialog ? kDialogTransition : kPageTransition;
    // The row has to outlast its exit transition, 200 ms for a dialog and 300 ms for either kind
    // of page. With `this` as context, the call is dropped if the navigator is destroyed earlier.
    QTimer::singleShot(transition, this, [this, id] { removeClosed(id); });

    auto completion = entry.completion;
    // Completion and callback are taken out of the entry first, since a handler of the signals
    // below may push a route and so invalidate `entry`. From here on only local copies are used.
    auto onClosed = std::move(entry.onClosed);
    notifyStackChange(before);
    notifyObservers(QStringLiteral("pop"), name);
    // Last: the callback may push or close other routes.
    if (completion) completion->complete(result);
    if (onClosed) onClosed(result);
}

void ToolsNavigator::removeClosed(int routeId) {
    for (std::size_t row = 0; row < m_entries.size(); ++row) {
        if (m_entries[row].id != routeId) continue;
        beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(row));
        endRemoveRows();
        // Ids are unique, so one match is enough, and the erase has shifted the rows after it.
        return;
    }
}

int ToolsNavigator::depth() const {
    int count = 0;
    for (const auto& entry : m_entries)
        if (!entry.closing) ++count;
    return count;
}

// Rows open, open, closing give 1. Without an open route the result is -1, which callers must rule
// out before using it as an index.
int ToolsNavigator::activeTopRow() const {
    for (int row = static_cast<int>(m_entries.size()) - 1; row >= 0; --row)
        if (!m_entries[static_cast<std::size_t>(row)].closing) return row;
    return -1;
}

QString ToolsNavigator::currentRouteName() const {
    const int row = activeTopRow();
    return row < 0 ? QString() : m_entries[static_cast<std::size_t>(row)].route.name;
}

int ToolsNavigator::topRouteId() const {
    const int row = activeTopRow();
    return row < 0 ? 0 : m_entries[static_cast<std::size_t>(row)].id;
}

QStringList ToolsNavigator::routeNames() const {
    QStringList names;
    for (const auto& entry : m_entries)
        if (!entry.closing) names << entry.route.name;
    return names;
}

void ToolsNavigator::setMounted(bool mounted) {
    if (m_mounted == mounted) return;
    m_mounted = mounted;
    Q_EMIT mountedChanged();
}

void ToolsNavigator::addRouteObserver(RouteObserver observer) {
    // Empty functions are left out because calling one throws std::bad_function_call.
    if (observer) m_observers.push_back(std::move(observer));
}

void ToolsNavigator::notifyObservers(const QString& action, const QString& routeName) const {
    for (const auto& observer : m_observers) observer(action, routeName);
}

bool ToolsNavigator::hasContext() const {
    return m_mounted && depth() > 0;
}

// Reads the current values and compares them with the old ones. Pushing a second "ScreenHome" onto
// the first changes depth and top id, but the name stays equal and its signal is not sent.
void ToolsNavigator::notifyStackChange(const StackState& before) {
    if (depth() != before.depth) Q_EMIT depthChanged();
    if (currentRouteName() != before.name) Q_EMIT currentRouteNameChanged();
    if (topRouteId() != before.top) Q_EMIT topRouteIdChanged();
}

int ToolsNavigator::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invalid root index has rows, a row itself has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant ToolsNavigator::data(const QModelIndex& index, int role) const {
    // Also rejects rows outside the list, so the vector access below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry& entry = m_entries[static_cast<std::size_t>(index.row())];
    switch (role) {
        case RouteIdRole:
            return entry.id;
        case SourceRole:
            return entry.route.source;
        case PropertiesRole:
            return entry.route.properties;
        case RouteNameRole:
            return entry.route.name;
        case KindRole:
            return static_cast<int>(entry.route.kind);
        case CancelableRole:
            return entry.route.isCancelable;
        case ClosingRole:
            return entry.closing;
        case ShownAtOnceRole:
            return entry.shownAtOnce;
        default:
            return {};
    }
}

QHash<int, QByteArray> ToolsNavigator::roleNames() const {
    return {{RouteIdRole, "routeId"},
            {SourceRole, "source"},
            {PropertiesRole, "properties"},
            {RouteNameRole, "routeName"},
            {KindRole, "kind"},
            {CancelableRole, "isCancelable"},
            {ClosingRole, "closing"},
            {ShownAtOnceRole, "shownAtOnce"}};
}

}  // namespace vitrel::ui::shell
