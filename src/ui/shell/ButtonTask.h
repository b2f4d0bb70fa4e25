#pragma once
// A button's action that is a C++ task (a QCoro coroutine). The view-model that owns the action
// makes one ButtonTask for it and hands it to QML; the designed buttons take it as `task`: a
// tap runs it, the button ignores taps while it is busy, and a failure does not leave it busy.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include <QCoro/QCoroTask>

namespace vitrel::ui::shell {

class ButtonTask : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a ButtonTask is made by the view-model that owns the action")
    /// The task is running: taps are ignored until it ends.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    /// Why the last run failed (an exception out of the task); empty after a run that ended well.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    using Factory = std::function<QCoro::Task<>()>;

    /// `what` names the action in the log line of a failure ("DialogConnect.connect").
    ButtonTask(std::string what, Factory factory, QObject* parent);

    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }

    /// Starts the task unless it is running; false when it was not started.
    Q_INVOKABLE bool run();

Q_SIGNALS:
    void busyChanged();
    void errorTextChanged();
    /// A run has started.
    void started();
    /// A run has ended, well or not; `busy` is already false.
    void finished();
    /// A run has ended with an exception, already logged and reported.
    void failed(const QString& errorText);

private:
    QCoro::Task<> runOnce();
    void setBusy(bool busy);

    std::string m_what;
    Factory m_factory;
    bool m_busy = false;
    QString m_errorText;
};

}  // namespace vitrel::ui::shell
