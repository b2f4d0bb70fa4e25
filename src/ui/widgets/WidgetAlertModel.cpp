/*
 * Prepares an alert's texts and style, and carries its outcome from the button to the caller.
 * show() creates the model, hands it to the general dialog and waits; a tap emits closeRequested,
 * whose value ends the wait. Design updates re-read the translated and upper-cased texts and the
 * preset, while the options themselves stay as given. The primary-tap flag outlives the closing,
 * so that show() can tell which way the alert ended.
 */
#include "ui/widgets/WidgetAlertModel.h"

#include <QPointer>
#include <QTimer>
#include <string>

#include "app/branding/design/ServiceMirvelDesign.h"
#include "app/branding/text/TranslationLookup.h"
#include "support/events/ToolsEventBus.h"
#include "support/logging/Log.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/shell/UiPaths.h"
#include "ui/widgets/WidgetGeneralDialog.h"

namespace vitrel::ui::widgets {

using app::branding::AppTranslates;
using support::registry::ServiceRegistry;

namespace {

QString translated(AppTranslates key) {
    return QString::fromStdString(app::branding::toString(key));
}

// True unless the design is classic or modern, and also when no design service is registered.
bool basicPreset() {
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<app::branding::ServiceMirvelDesign>()) return true;
    const auto design = registry.get<app::branding::ServiceMirvelDesign>();
    return !design->isClassic() && !design->isModern();
}

}  // namespace

// The options are moved into the member first, so the body must read m_options, not the emptied
// parameter.
WidgetAlertModel::WidgetAlertModel(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {
    support::logging::log(
        m_options.isError ? support::logging::Level::Error : support::logging::Level::Info,
        creationLogLine(m_options).toStdString());
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<support::events::ToolsEventBus>()) {
        auto bus = registry.get<support::events::ToolsEventBus>();
        m_subscription = bus->listen<app::branding::EventDesignUpdate>(
            [this](const app::branding::EventDesignUpdate&) { refresh(); });
    }
    m_titleText = QString::fromStdString(
        app::branding::toUpperCaseIfDefault(std::string_view(m_options.title.toStdString())));
    m_buttonText = m_options.buttonText.value_or(translated(AppTranslates::alertAccept));
    m_errorText = translated(AppTranslates::alertError);
    m_basicPreset = basicPreset();
    if (m_options.tapPrimaryAfter.count() > 0) {
        // With this as context object, the timer is dropped if the model is destroyed first.
        QTimer::singleShot(m_options.tapPrimaryAfter, this, [this] {
            // The model outlives its dialog for a moment, so the timer can still fire after a tap;
            // without this check the alert would close twice.
            if (m_primaryTapped) return;
            // Whole seconds by integer division: 1500 ms is logged as 1 s.
            support::logging::logI("alert repeats by itself after " +
                                   std::to_string(m_options.tapPrimaryAfter.count() / 1000) + " s");
            tapPrimary();
        });
    }
}

WidgetAlertModel::~WidgetAlertModel() {}

QString WidgetAlertModel::creationLogLine(const Options& options) {
    const QString null = QStringLiteral("null");
    // Logged by its kind: a confirmation or a success message is no error.
    const QString kind = options.isError                           ? QStringLiteral("ошибки")
                         : options.secondaryButtonText.has_value() ? QStringLiteral("подтверждения")
                                                                   : QStringLiteral("сообщения");
    // One arg() call with all four values replaces the markers in a single pass, so a "%2" inside
    // a title is not taken for a marker.
    return QStringLiteral("WidgetAlert: Создано окно %1. title[%2] message[%3] debugMessage[%4]")
        .arg(kind, options.title.isEmpty() ? null : options.title, options.message.value_or(null),
             options.debugMessage);
}

void WidgetAlertModel::refresh() {
    const QString title = QString::fromStdString(
        app::branding::toUpperCaseIfDefault(std::string_view(m_options.title.toStdString())));
    const QString button = m_options.buttonText.value_or(translated(AppTranslates::alertAccept));
    const QString error = translated(AppTranslates::alertError);
    // Any changed text announces all three, since they share one signal.
    if (title != m_titleText || button != m_buttonText || error != m_errorText) {
        m_titleText = title;
        m_buttonText = button;
        m_errorText = error;
        Q_EMIT textsChanged();
    }
    const bool basic = basicPreset();
    if (basic != m_basicPreset) {
        m_basicPreset = basic;
        Q_EMIT styleChanged();
    }
}

void WidgetAlertModel::tapPrimary() {
    // Set before the signal, because its handlers may close the dialog and resume show(), which
    // reads the flag.
    m_primaryTapped = true;
    Q_EMIT closeRequested(m_options.onButtonTapResult ? QVariant(*m_options.onButtonTapResult)
                                                      : QVariant());
}

void WidgetAlertModel::tapSecondary() {
    Q_EMIT closeRequested(QVariant());
}

QCoro::Task<QVariant> WidgetAlertModel::show(Options options, bool isCancelable,
                                             QString routeName) {
    // Copied before the options are moved into the model, so the callback doesn't depend on the
    // model's lifetime.
    auto onButtonTap = options.onButtonTap;
    QPointer<WidgetAlertModel> model = new WidgetAlertModel(std::move(options));
    const QVariant result = co_await WidgetGeneralDialog::showWithModel(
        shell::uiUrl(QStringLiteral("widgets/WidgetAlert.qml")), model, std::move(routeName),
        isCancelable);
    // The result alone can't identify the primary button: without onButtonTapResult it is empty,
    // just as for the second button. The pointer is null if the model was destroyed during the
    // wait.
    if (model && model->primaryTapped() && onButtonTap) onButtonTap();
    co_return result;
}

}  // namespace vitrel::ui::widgets
