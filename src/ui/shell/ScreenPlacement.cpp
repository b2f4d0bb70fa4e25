/*
 * Decides which monitor a window belongs on and moves it there. chooseMonitor applies the rule to
 * plain monitor descriptions and touches no window. ScreenPlacement feeds it the current screens
 * once at construction and again on the application's screen signals, and after the first
 * placement it moves the window only when the result differs from the screen it is on. The
 * process-wide choice is only stored here; a placement works from the choice given to its
 * constructor.
 */
#include "ui/shell/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "support/logging/Log.h"

namespace vitrel::ui::shell {

namespace {

QString& processChoice() {
    static QString chosen;
    return chosen;
}

// The index must lie within the list. Index 1 with the name A and a size of 1920 by 1080 gives:
// monitor 1 "A" (1920x1080).
QString describe(const QList<MonitorInfo>& monitors, int index) {
    const MonitorInfo& m = monitors.at(index);
    return QStringLiteral("monitor %1 \"%2\" (%3x%4)")
        .arg(index)
        .arg(m.name)
        .arg(m.size.width())
        .arg(m.size.height());
}

const QString kHowToChoose = QStringLiteral(
    "choose another with --screen NAME|INDEX or the \"screen\" setting (--list-screens lists "
    "them)");

// Keeps the order of the screens, so an index chosen from the result fits the same screen list.
QList<MonitorInfo> infos(const QList<QScreen*>& screens) {
    QList<MonitorInfo> monitors;
    QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* screen : screens)
        monitors.append({screen->name(), screen->geometry().size(), screen == primary});
    return monitors;
}

}  // namespace

MonitorChoice chooseMonitor(const QList<MonitorInfo>& monitors, const QString& chosen) {
    MonitorChoice choice;
    // The index stays -1 here, so callers check for an empty list before they use it.
    if (monitors.isEmpty()) {
        choice.chosenMissing = !chosen.isEmpty();
        choice.explanation = QStringLiteral("No monitor is connected");
        return choice;
    }
    if (!chosen.isEmpty()) {
        // Names come before numbers: a monitor named "1" wins over the one at index 1. The match
        // is exact, and the first of equal names is taken.
        for (int i = 0; i < monitors.size(); ++i) {
            if (monitors.at(i).name == chosen) {
                choice.index = i;
                choice.explanation =
                    QStringLiteral("Window on %1, as chosen").arg(describe(monitors, i));
                return choice;
            }
        }
        bool isNumber = false;
        const int index = chosen.toInt(&isNumber);
        // A failed toInt gives 0, so without isNumber an unknown name would pick monitor 0.
        if (isNumber && index >= 0 && index < monitors.size()) {
            choice.index = index;
            choice.explanation =
                QStringLiteral("Window on %1, as chosen").arg(describe(monitors, index));
            return choice;
        }
        choice.chosenMissing = true;
    }
    const QString missing =
        choice.chosenMissing
            ? QStringLiteral("The monitor \"%1\" chosen for the window is not connected; window")
                  .arg(chosen)
            : QStringLiteral("Window");
    if (monitors.size() == 1) {
        choice.index = 0;
        choice.explanation =
            missing + QStringLiteral(" on %1, the only one").arg(describe(monitors, 0));
        return choice;
    }
    // Index 0 remains when all monitors are flagged primary. With the primary at 0 and others at 1
    // and 2, the loop stops at 1.
    choice.index = 0;
    for (int i = 0; i < monitors.size(); ++i) {
        if (!monitors.at(i).primary) {
            choice.index = i;
            break;
        }
    }
    // Both texts go into one arg call, so a "%2" within a monitor's name is not replaced by the
    // hint.
    choice.explanation =
        missing + QStringLiteral(" on %1, the first that is not the primary one; %2")
                      .arg(describe(monitors, choice.index), kHowToChoose);
    return choice;
}

ScreenPlacement::ScreenPlacement(QWindow* window, QString chosen, ScreenSource screens)
    : QObject(window),
      m_window(window),
      m_chosen(std::move(chosen)),
      m_screens(std::move(screens)) {
    if (!m_screens) m_screens = [] { return QGuiApplication::screens(); };
    // An index names the monitor found there at start; it is followed by that name afterwards.
    const QList<QScreen*> atStart = m_screens();
    bool isNumber = false;
    const int index = m_chosen.toInt(&isNumber);
    // With monitors A and B, the choice "1" becomes "B" and still means B when A is unplugged and
    // B moves to index 0. A number that is itself a monitor's name is kept, as chooseMonitor
    // prefers names. An index out of range also stays, and each update tries it again.
    if (isNumber && index >= 0 && index < atStart.size()) {
        const bool isAName = std::any_of(atStart.begin(), atStart.end(),
                                         [&](QScreen* s) { return s->name() == m_chosen; });
        if (!isAName) m_chosen = atStart.at(index)->name();
    }
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app) {
        connect(app, &QGuiApplication::screenAdded, this, [this] { update(); });
        connect(app, &QGuiApplication::screenRemoved, this, &ScreenPlacement::onScreenRemoved);
        connect(app, &QGuiApplication::primaryScreenChanged, this, [this] { update(); });
    }
    update();
}

void ScreenPlacement::setChoice(QString chosen) {
    processChoice() = std::move(chosen);
}

QString ScreenPlacement::choice() {
    return processChoice();
}

QScreen* ScreenPlacement::screenFor(const QString& chosen) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) return nullptr;
    // For a list that is not empty chooseMonitor gives a valid index, so the check above is what
    // keeps at() in range.
    return screens.at(chooseMonitor(infos(screens), chosen).index);
}

QString ScreenPlacement::describeMonitors() {
    QString text;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        const QScreen* s = screens.at(i);
        const QRect g = s->geometry();
        text += QStringLiteral("%1  %2  %3x%4 at %5,%6%7\n")
                    .arg(i)
                    .arg(s->name().isEmpty() ? QStringLiteral("(no name)") : s->name())
                    .arg(g.width())
                    .arg(g.height())
                    .arg(g.x())
                    .arg(g.y())
                    .arg(s == QGuiApplication::primaryScreen() ? QStringLiteral("  primary")
                                                               : QString());
    }
    return text;
}

void ScreenPlacement::onScreenRemoved(QScreen* screen) {
    // Runs before the application moves the windows of that monitor to the primary one, so the
    // window goes where the rule says instead.
    m_leaving = screen;
    update();
    // Not kept past the signal, since the screen object does not outlive its removal.
    m_leaving = nullptr;
}

void ScreenPlacement::update() {
    if (!m_window) return;
    QList<QScreen*> screens = m_screens();
    // Leaves out the departing monitor whether or not the source still lists it; outside a removal
    // m_leaving is null and nothing is dropped.
    screens.removeAll(m_leaving);
    // The window stays where it is, and a first placement waits for a later update.
    if (screens.isEmpty()) return;
    const MonitorChoice choice = chooseMonitor(infos(screens), m_chosen);
    QScreen* target = screens.at(choice.index);
    QScreen* current = m_window->screen();
    // The first pass moves the window even if it is already on the target, because moveTo also
    // sets its geometry. A missing choice is warned about only here.
    if (!m_placed) {
        m_placed = true;
        const auto level =
            choice.chosenMissing ? support::logging::Level::Warning : support::logging::Level::Info;
        support::logging::log(level, choice.explanation.toStdString());
        moveTo(target);
        return;
    }
    if (target == current) return;
    const QString from = current ? current->name() : QString();
    // If the current screen is no longer listed, it was unplugged. If it is still listed, as when
    // chosen B returns while the window is on A, the target's arrival is given as the reason.
    const QString why = current && !screens.contains(current)
                            ? QStringLiteral("monitor \"%1\" was unplugged").arg(from)
                            : QStringLiteral("monitor \"%1\" is connected").arg(target->name());
    support::logging::log(support::logging::Level::Info,
                          QStringLiteral("Window moved to monitor %1 \"%2\" (%3x%4): %5")
                              .arg(choice.index)
                              .arg(target->name())
                              .arg(target->geometry().width())
                              .arg(target->geometry().height())
                              .arg(why)
                              .toStdString());
    moveTo(target);
}

void ScreenPlacement::moveTo(QScreen* screen) {
    QWindow* window = m_window;
    // Read before any change, so a window that is still hidden is placed without being shown.
    const bool shown = window->isVisible();
    // A full-screen window keeps its place until it is a normal window again.
    if (shown) window->showNormal();
    window->setScreen(screen);
    window->setGeometry(screen->geometry());
    if (shown) window->showFullScreen();
}

}  // namespace vitrel::ui::shell
