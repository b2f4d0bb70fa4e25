#pragma once
// The standard alert card's decisions: which texts it shows, in which order and style. Shown
// with WidgetAlertModel::show in the general dialog frame under the route name "alert".
// Every alert logs a line when it is created: an error alert at error level, a confirmation or
// a message at info level.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "support/events/ToolsEventBus.h"

namespace vitrel::ui::widgets {

class WidgetAlertModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("alerts are opened from C++ with WidgetAlertModel::show")
    /// The title, upper-cased when the design asks for upper-case captions.
    Q_PROPERTY(QString titleText READ titleText NOTIFY textsChanged)
    /// Whether there is a message row.
    Q_PROPERTY(bool hasMessage READ hasMessage CONSTANT)
    Q_PROPERTY(QString messageText READ messageText CONSTANT)
    /// The primary caption: the given one or the translation of alertAccept.
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY textsChanged)
    /// Whether there is a second button.
    Q_PROPERTY(bool hasSecondaryButton READ hasSecondaryButton CONSTANT)
    Q_PROPERTY(QString secondaryButtonText READ secondaryButtonText CONSTANT)
    /// Whether the error label is shown.
    Q_PROPERTY(bool isError READ isError CONSTANT)
    /// The error label: the translation of alertError.
    Q_PROPERTY(QString errorText READ errorText NOTIFY textsChanged)
    /// The error label sits below the title (basic preset) instead of above it.
    Q_PROPERTY(bool errorBelowTitle READ errorBelowTitle NOTIFY styleChanged)
    /// The second button is drawn as an outlined secondary button (basic preset) instead of a
    /// primary one.
    Q_PROPERTY(bool secondaryOutlined READ secondaryOutlined NOTIFY styleChanged)

public:
    struct Options {
        QString title;
        std::optional<QString> message;
        /// Absent: the alertAccept text.
        std::optional<QString> buttonText;
        /// Absent: no second button.
        std::optional<QString> secondaryButtonText;
        /// The value the primary button closes the dialog with; absent: no value.
        std::optional<QString> onButtonTapResult;
        /// Runs after the primary button closed the dialog.
        std::function<void()> onButtonTap;
        bool isError = false;
        /// Technical detail for the log only; never shown.
        QString debugMessage;
        /// Above zero: the primary button taps itself after this time, for an alert whose
        /// action must not wait for somebody at the display (the link check's repeat).
        std::chrono::milliseconds tapPrimaryAfter{0};
    };

    /// Logs the creation line and follows design updates on the registry's event bus.
    explicit WidgetAlertModel(Options options, QObject* parent = nullptr);
    ~WidgetAlertModel() override;

    /// Shows the alert and gives the value it was closed with: the primary button's
    /// onButtonTapResult (none when absent), none for the second button and the back action,
    /// true for a tap beside the card or on the close icon. Runs onButtonTap after the primary
    /// button closed it. Dialogs built on the alert card pass their own route name.
    static QCoro::Task<QVariant> show(Options options, bool isCancelable = true,
                                      QString routeName = QStringLiteral("alert"));

    /// The line logged when an alert is created: "WidgetAlert: Создано окно ошибки. …" for an
    /// error, "… окно подтверждения. …" with a second button, else "… окно сообщения. …".
    static QString creationLogLine(const Options& options);

    /// The primary button: closes with onButtonTapResult.
    Q_INVOKABLE void tapPrimary();
    /// The second button: closes without a value.
    Q_INVOKABLE void tapSecondary();

    QString titleText() const { return m_titleText; }
    bool hasMessage() const { return m_options.message.has_value(); }
    QString messageText() const { return m_options.message.value_or(QString()); }
    QString buttonText() const { return m_buttonText; }
    bool hasSecondaryButton() const { return m_options.secondaryButtonText.has_value(); }
    QString secondaryButtonText() const {
        return m_options.secondaryButtonText.value_or(QString());
    }
    bool isError() const { return m_options.isError; }
    QString errorText() const { return m_errorText; }
    bool errorBelowTitle() const { return m_basicPreset; }
    bool secondaryOutlined() const { return m_basicPreset; }
    bool primaryTapped() const { return m_primaryTapped; }
    /// When the primary button taps itself (zero: never).
    std::chrono::milliseconds tapPrimaryAfter() const { return m_options.tapPrimaryAfter; }

    /// Re-reads texts and preset (on a design update).
    void refresh();

Q_SIGNALS:
    /// The alert asks its frame to close with the value.
    void closeRequested(const QVariant& value);
    void textsChanged();
    void styleChanged();

private:
    Options m_options;
    QString m_titleText;
    QString m_buttonText;
    QString m_errorText;
    bool m_basicPreset = true;
    bool m_primaryTapped = false;
    support::events::EventSubscription m_subscription;
};

}  // namespace vitrel::ui::widgets
