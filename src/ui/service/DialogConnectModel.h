#pragma once
// The connect dialog's behaviour: the code field's state, the wrong-code flag, and the connect
// flow (token, payload lookup, confirmation naming the restaurant, storing the pairing,
// registration, subscription, then the status dialog). A failed token step or a broker that
// cannot be reached shows the error alert; a retry after a failed registration registers the
// pairing already stored. QML lays the card out and binds to it.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "app/models/backend/RootPayload.h"

#include "ui/shell/ButtonTask.h"

namespace vitrel::ui::service {

class DialogConnectModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the connect dialog is opened from C++ with DialogConnect::show")
    /// The code field's text, as typed.
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    /// The payloads service did not know the code; cleared by any change of the text.
    Q_PROPERTY(bool wrongCode READ wrongCode NOTIFY wrongCodeChanged)
    /// The button is enabled: the field holds more than blanks.
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)
    /// The connect flow is running.
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    /// The dialog is still open (read when a flow ends; it only ever turns false).
    Q_PROPERTY(bool isOpen READ isOpen)
    /// The button's action: the connect flow for the field's text (see submit).
    Q_PROPERTY(vitrel::ui::shell::ButtonTask* connectTask READ connectTask CONSTANT)

public:
    explicit DialogConnectModel(QObject* parent = nullptr);

    QString code() const { return m_code; }
    void setCode(const QString& code);
    bool wrongCode() const { return m_wrongCode; }
    bool canSubmit() const { return !m_code.trimmed().isEmpty(); }
    bool running() const { return m_running; }
    shell::ButtonTask* connectTask() const { return m_connectTask; }

    /// The dialog's route is still on the stack; the flow stops at its next step once it is not.
    bool isOpen() const { return m_open; }
    void setClosed();

    /// The button: starts the connect flow with the field's text without its surrounding blanks
    /// (a scanner or a slip of the thumb adds them), unless that is empty or a flow is already
    /// running.
    Q_INVOKABLE void submit();
    /// The connect flow for the code; ends at once when a flow is already running. Failures end
    /// in state (wrong-code flag), the pipeline's alerts or log lines, never in an exception.
    QCoro::Task<> connectWith(QString code);

    /// The confirmation's message: connectConfirmMessage with the restaurant name.
    static QString confirmationMessage(const QString& restaurantName);

Q_SIGNALS:
    void codeChanged();
    void wrongCodeChanged();
    void canSubmitChanged();
    void runningChanged();

private:
    QCoro::Task<> runFlow(QString code);
    /// The payload lookup for the code and the confirmation naming the restaurant; the payload
    /// when the staff confirmed it, nothing otherwise (the pipeline or the field told why).
    QCoro::Task<std::optional<app::models::RootPayload>> lookUpAndConfirm(QString code);
    void setWrongCode(bool wrong);
    void setRunning(bool running);

    QString m_code;
    bool m_wrongCode = false;
    bool m_running = false;
    bool m_open = true;
    /// The code whose pairing this dialog stored and has not yet registered, and the pairing's
    /// terminal id.
    std::optional<QString> m_storedFor;
    std::string m_storedTerminalId;
    shell::ButtonTask* m_connectTask;
};

}  // namespace vitrel::ui::service
