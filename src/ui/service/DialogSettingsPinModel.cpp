#include "ui/service/DialogSettingsPinModel.h"

#include <QGuiApplication>

#include "app/services/link/ServiceTerminals.h"
#include "support/format/TextMaskFormatter.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/service/DialogTexts.h"

namespace vitrel::ui::service {

using app::branding::AppTranslates;
using support::format::MaskEditValue;
using support::format::TextMaskFormatter;

DialogSettingsPinModel::DialogSettingsPinModel(QObject* parent)
    : QObject(parent),
      m_mask(std::make_unique<TextMaskFormatter>(
          TextMaskFormatter::Filter{{QChar(u'#'), QStringLiteral("\\d")}})) {
    m_mask->updateMask(QStringLiteral("####"));
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &DialogSettingsPinModel::onApplicationStateChanged);
}

DialogSettingsPinModel::~DialogSettingsPinModel() = default;

QString DialogSettingsPinModel::text() const {
    return m_mask->getUnmaskedText();
}

QStringList DialogSettingsPinModel::cells() const {
    const QString digits = text();
    QStringList out;
    for (int i = 0; i < kLength; ++i) out << (i < digits.size() ? QString(digits[i]) : QString());
    return out;
}

QStringList DialogSettingsPinModel::bars() const {
    const int length = static_cast<int>(text().size());
    QStringList out;
    for (int i = 0; i < kLength; ++i)
        out << (i < length    ? QStringLiteral("filled")
                : i == length ? QStringLiteral("current")
                              : QStringLiteral("empty"));
    return out;
}

QString DialogSettingsPinModel::edit(const QString& newText) {
    const QString before = m_mask->getMaskedText();
    const MaskEditValue oldValue{before, static_cast<int>(before.size()),
                                 static_cast<int>(before.size())};
    const MaskEditValue newValue{newText, static_cast<int>(newText.size()),
                                 static_cast<int>(newText.size())};
    const MaskEditValue shown = m_mask->formatEditUpdate(oldValue, newValue);
    if (shown.text != before) {
        Q_EMIT textChanged();
        setErrorText({});
    }
    return shown.text;
}

void DialogSettingsPinModel::submit() {
    const QString entered = text();
    const auto pin = support::registry::locate<app::services::ServiceTerminals>()->getSettingsPin();
    if (entered.size() == kLength && entered.toStdString() == pin) {
        Q_EMIT closeRequested(QStringLiteral("true"));
        return;
    }
    setErrorText(translated(AppTranslates::settingsPinErrorCode));
}

void DialogSettingsPinModel::tapCells(qreal keyboardInset) {
    if (keyboardInset == 0) Q_EMIT refocusRequested(kTapRefocusMs);
}

void DialogSettingsPinModel::onApplicationStateChanged(Qt::ApplicationState state) {
    if (m_recordedState == Qt::ApplicationInactive && state == Qt::ApplicationActive) return;
    if (m_open && state == Qt::ApplicationActive) Q_EMIT refocusRequested(kResumeRefocusMs);
    m_recordedState = state;
}

void DialogSettingsPinModel::setErrorText(const QString& text) {
    if (text == m_errorText) return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

}  // namespace vitrel::ui::service
