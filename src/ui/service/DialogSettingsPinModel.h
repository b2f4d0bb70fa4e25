#pragma once
// The settings PIN dialog's behaviour: the hidden input's text through the "####" mask (one
// digit per place), the four cells and bars, the error text, the PIN check and the focus rules
// that reopen the on-screen keyboard.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace vitrel::support::format {
class TextMaskFormatter;
}

namespace vitrel::ui::service {

class DialogSettingsPinModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the PIN dialog is opened from C++ with DialogSettingsPin::show")
    /// The accepted digits, at most four.
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    /// What each of the four cells shows: the entered digit, or empty.
    Q_PROPERTY(QStringList cells READ cells NOTIFY textChanged)
    /// Each bar's state: "filled" (index below the length), "current" (equal), "empty" (beyond).
    Q_PROPERTY(QStringList bars READ bars NOTIFY textChanged)
    /// The error text; empty when absent.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    static constexpr int kLength = 4;
    /// Delay before the focus goes back to the hidden input after a tap on the cells.
    static constexpr int kTapRefocusMs = 1;
    /// The same after the application has been resumed.
    static constexpr int kResumeRefocusMs = 10;

    /// Observes the application's lifecycle from now on.
    explicit DialogSettingsPinModel(QObject* parent = nullptr);
    ~DialogSettingsPinModel() override;

    QString text() const;
    QStringList cells() const;
    QStringList bars() const;
    QString errorText() const { return m_errorText; }

    /// The hidden input was edited to `newText`: gives the text it has to show, holding only
    /// what the mask accepts. Any change clears the error text.
    Q_INVOKABLE QString edit(const QString& newText);
    /// The button: closes with "true" for the right PIN, else sets the error text and keeps
    /// the digits.
    Q_INVOKABLE void submit();
    /// A tap on the cells: with no on-screen keyboard shown (bottom inset 0) the input gets
    /// the focus again, which opens the keyboard.
    Q_INVOKABLE void tapCells(qreal keyboardInset);

    /// A lifecycle change: after a return from "inactive" to "active" nothing happens (and
    /// nothing is recorded); otherwise a shown dialog that becomes active refocuses its input,
    /// and the state is recorded.
    void onApplicationStateChanged(Qt::ApplicationState state);
    std::optional<Qt::ApplicationState> recordedState() const { return m_recordedState; }

    /// The dialog's route has left the stack.
    void setClosed() { m_open = false; }
    bool isOpen() const { return m_open; }

Q_SIGNALS:
    void textChanged();
    void errorTextChanged();
    /// The dialog asks its frame to close with the value.
    void closeRequested(const QVariant& value);
    /// The view takes the focus from the hidden input and gives it back after the delay.
    void refocusRequested(int delayMs);

private:
    void setErrorText(const QString& text);

    std::unique_ptr<support::format::TextMaskFormatter> m_mask;
    QString m_errorText;
    std::optional<Qt::ApplicationState> m_recordedState;
    bool m_open = true;
};

}  // namespace vitrel::ui::service
