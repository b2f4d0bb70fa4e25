#pragma once
// The settings PIN dialog's behaviour: the hidden input's text through a mask of one digit per
// place, as many places as the configured PIN has (4 to 8), the cells (a dot for each entered
// digit) and bars, the error text, the PIN check with its pause after wrong PINs in a row, and
// the focus rules that reopen the on-screen keyboard.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <memory>
#include <optional>
#include <string>

namespace vitrel::support::format {
class TextMaskFormatter;
}

namespace vitrel::ui::service {

class SettingsPinLockout;

class DialogSettingsPinModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the PIN dialog is opened from C++ with DialogSettingsPin::show")
    /// The accepted digits, at most `length`.
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    /// How many digits the input takes: the configured PIN's length, 4 to 8.
    Q_PROPERTY(int length READ length CONSTANT)
    /// What each cell shows: a dot for an entered digit (the PIN is never shown), or empty.
    Q_PROPERTY(QStringList cells READ cells NOTIFY textChanged)
    /// Each bar's state: "filled" (index below the length), "current" (equal), "empty" (beyond).
    Q_PROPERTY(QStringList bars READ bars NOTIFY textChanged)
    /// The error text; empty when absent. During a pause after wrong PINs it says how long
    /// the pause still lasts.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    static constexpr int kMinLength = 4;
    static constexpr int kMaxLength = 8;
    /// What a cell shows for an entered digit.
    static constexpr char16_t kDot = u'\u2022';
    /// Delay before the focus goes back to the hidden input after a tap on the cells.
    static constexpr int kTapRefocusMs = 1;
    /// The same after the application has been resumed.
    static constexpr int kResumeRefocusMs = 10;

    /// Observes the application's lifecycle from now on. Wrong PINs are counted in `lockout`
    /// (the one all PIN dialogs share when absent).
    explicit DialogSettingsPinModel(QObject* parent = nullptr,
                                    std::shared_ptr<SettingsPinLockout> lockout = {});
    ~DialogSettingsPinModel() override;

    /// The number of places for a PIN: its length, within 4 to 8.
    static int inputLength(const std::string& pin);

    QString text() const;
    int length() const { return m_length; }
    QStringList cells() const;
    QStringList bars() const;
    QString errorText() const;

    /// The hidden input was edited to `newText`: gives the text it has to show, holding only
    /// what the mask accepts. Any change clears the error text.
    Q_INVOKABLE QString edit(const QString& newText);
    /// The button: closes with "true" for the right PIN, else sets the error text, keeps the
    /// digits and gives the input its focus back. During a pause nothing is checked.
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
    void followPause();

    std::shared_ptr<SettingsPinLockout> m_lockout;
    int m_length = kMinLength;
    std::unique_ptr<support::format::TextMaskFormatter> m_mask;
    /// Ticks once a second during a pause, so that the time left counts down.
    QTimer m_pauseTick;
    QString m_errorText;
    std::optional<Qt::ApplicationState> m_recordedState;
    bool m_open = true;
};

}  // namespace vitrel::ui::service
