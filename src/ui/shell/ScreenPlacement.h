#pragma once
// Which monitor the full-screen window opens on, and keeping it there while monitors come and
// go.
//
// The choice names a monitor as the platform reports it (QScreen::name) or gives its index in
// the list of monitors. Without a choice the window takes the only monitor or, with several, the
// first that is not the primary one: on a POS computer with a second monitor that is the one
// turned towards the guest, and the till's primary monitor stays free. A chosen monitor that is
// not connected is warned about and the same rule applies. When the window's monitor is
// unplugged the window moves to the monitor the rule then gives, and back when the chosen one
// returns. Every placement and move is logged.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <functional>

class QScreen;
class QWindow;

namespace vitrel::ui::shell {

/// One monitor as the choice sees it.
struct MonitorInfo {
    QString name;
    QSize size;
    bool primary = false;
};

/// The monitor taken and why.
struct MonitorChoice {
    /// Index into the monitors; -1 when there is none.
    int index = -1;
    /// A monitor was chosen but none matches it.
    bool chosenMissing = false;
    /// The log line that says which monitor was taken, why, and how to choose another.
    QString explanation;
};

/// Picks the monitor for `chosen`: a monitor of that name, else the monitor at that index (a
/// decimal number); empty means no choice (see the file comment).
MonitorChoice chooseMonitor(const QList<MonitorInfo>& monitors, const QString& chosen);

/// Keeps one window on its monitor (see the file comment). Lives as a child of the window.
class ScreenPlacement : public QObject {
public:
    using ScreenSource = std::function<QList<QScreen*>()>;

    /// Places `window` at once (before it is shown, so it opens there) and follows the
    /// application's monitor changes. A choice given as an index is remembered by the name of
    /// the monitor it pointed to. `screens` gives the monitors (QGuiApplication::screens() when
    /// empty).
    ScreenPlacement(QWindow* window, QString chosen, ScreenSource screens = {});

    /// Re-evaluates the placement against the current monitors and moves the window when it
    /// belongs elsewhere.
    void update();

    /// The monitor chosen for the windows mounted from now on (--screen or the "screen" setting;
    /// empty: none).
    static void setChoice(QString chosen);
    static QString choice();

    /// The monitor a window placed now with `chosen` opens on (the rule of the file comment),
    /// or null without monitors.
    static QScreen* screenFor(const QString& chosen);

    /// The monitors in the form --list-screens prints: index, name, size, position and
    /// "primary", one line each.
    static QString describeMonitors();

private:
    void onScreenRemoved(QScreen* screen);
    void moveTo(QScreen* screen);

    QPointer<QWindow> m_window;
    QString m_chosen;
    ScreenSource m_screens;
    /// Set while the application removes this monitor: no longer a place for the window.
    QScreen* m_leaving = nullptr;
    bool m_placed = false;
};

}  // namespace vitrel::ui::shell
