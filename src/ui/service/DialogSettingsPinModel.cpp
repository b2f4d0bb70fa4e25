/*
 * Takes the digits of the settings PIN through a mask, compares them on submit and shows either an
 * error or the time left of a pause. The mask holds the entered text, from which the cells and
 * bars are computed. The lockout, shared unless one is passed in, decides whether an attempt
 * counts, and a one-second timer keeps the displayed time current while it is locked.
 */
#include "ui/service/DialogSettingsPinModel.h"

#include <QGuiApplication>
#include <algorithm>
#include <chrono>

#include "app/services/link/ServiceTerminals.h"
#include "support/format/TextMaskFormatter.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/service/DialogTexts.h"
#include "ui/service/SettingsPinLockout.h"

namespace vitrel::ui::service {

using app::branding::AppTranslates;
using support::format::MaskEditValue;
using support::format::TextMaskFormatter;

namespace {

// Empty when the terminals service is not registered.
std::string configuredPin() {
    auto& registry = support::registry::ServiceRegistry::instance();
    if (!registry.isRegistered<app::services::ServiceTerminals>()) return {};
    return registry.get<app::services::ServiceTerminals>()->getSettingsPin();
}

// "m:ss"
QString minutesAndSeconds(std::chrono::seconds time) {
    // 65 seconds gives "1:05": the seconds are padded to two digits, the minutes are not.
    const auto seconds = time.count();
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

// The number of cells is fixed here from the PIN configured at this moment, and the mask gets one
// digit place per cell: length 4 gives "####".
DialogSettingsPinModel::DialogSettingsPinModel(QObject* parent,
                                               std::shared_ptr<SettingsPinLockout> lockout)
    : QObject(parent),
      m_lockout(lockout ? std::move(lockout) : SettingsPinLockout::shared()),
      m_length(inputLength(configuredPin())),
      m_mask(std::make_unique<TextMaskFormatter>(
          TextMaskFormatter::Filter{{QChar(u'#'), QStringLiteral("\\d")}})) {
    m_mask->updateMask(QString(m_length, QChar(u'#')));
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &DialogSettingsPinModel::onApplicationStateChanged);
    m_pauseTick.setInterval(1000);
    connect(&m_pauseTick, &QTimer::timeout, this, &DialogSettingsPinModel::followPause);
    // A pause may already be running when the dialog opens, so the countdown starts right away.
    followPause();
}

DialogSettingsPinModel::~DialogSettingsPinModel() = default;

int DialogSettingsPinModel::inputLength(const std::string& pin) {
    return std::clamp(static_cast<int>(pin.size()), kMinLength, kMaxLength);
}

QString DialogSettingsPinModel::text() const {
    return m_mask->getUnmaskedText();
}

QStringList DialogSettingsPinModel::cells() const {
    const auto entered = text().size();
    QStringList out;
    for (int i = 0; i < m_length; ++i) out << (i < entered ? QString(QChar(kDot)) : QString());
    return out;
}

QString DialogSettingsPinModel::errorText() const {
    const auto left = m_lockout->remaining();
    // A running pause hides the stored error until it ends.
    if (left.count() > 0)
        return translated(AppTranslates::settingsPinLocked)
            .replace(QLatin1String("%s"), minutesAndSeconds(left));
    return m_errorText;
}

// With four places and two digits entered: filled, filled, current, empty. Once all places are
// filled, none is current.
QStringList DialogSettingsPinModel::bars() const {
    const int length = static_cast<int>(text().size());
    QStringList out;
    for (int i = 0; i < m_length; ++i)
        out << (i < length    ? QStringLiteral("filled")
                : i == length ? QStringLiteral("current")
                              : QStringLiteral("empty"));
    return out;
}

// Runs the field's new text through the mask, with the cursor taken to be at the end both before
// and after, and returns the text the field should show.
QString DialogSettingsPinModel::edit(const QString& newText) {
    const QString before = m_mask->getMaskedText();
    const MaskEditValue oldValue{before, static_cast<int>(before.size()),
                                 static_cast<int>(before.size())};
    const MaskEditValue newValue{newText, static_cast<int>(newText.size()),
                                 static_cast<int>(newText.size())};
    const MaskEditValue shown = m_mask->formatEditUpdate(oldValue, newValue);
    // Input the mask rejects leaves the text as it was, so the error message stays too.
    if (shown.text != before) {
        Q_EMIT textChanged();
        setErrorText({});
    }
    return shown.text;
}

// During a pause the digits are neither compared nor recorded. A right PIN returns early, so a
// closing dialog is not asked to refocus.
void DialogSettingsPinModel::submit() {
    if (!m_lockout->isLocked()) {
        const QString entered = text();
        if (entered.size() == m_length && entered.toStdString() == configuredPin()) {
            m_lockout->recordRight();
            Q_EMIT closeRequested(QStringLiteral("true"));
            return;
        }
        m_lockout->recordWrong();
        setErrorText(translated(AppTranslates::settingsPinErrorCode));
    }
    // Runs after recordWrong(), so a pause started by this attempt begins its countdown at once.
    followPause();
    // The button took the focus: the input gets it back, so that Backspace corrects the digits.
    if (m_open) Q_EMIT refocusRequested(kTapRefocusMs);
}

void DialogSettingsPinModel::tapCells(qreal keyboardInset) {
    if (keyboardInset == 0) Q_EMIT refocusRequested(kTapRefocusMs);
}

void DialogSettingsPinModel::onApplicationStateChanged(Qt::ApplicationState state) {
    // A return straight from inactive asks for no refocus and leaves the recorded state untouched.
    // Inactive, then suspended, then active does ask, because suspended was recorded last.
    if (m_recordedState == Qt::ApplicationInactive && state == Qt::ApplicationActive) return;
    if (m_open && state == Qt::ApplicationActive) Q_EMIT refocusRequested(kResumeRefocusMs);
    m_recordedState = state;
}

void DialogSettingsPinModel::followPause() {
    if (m_lockout->isLocked()) {
        if (!m_pauseTick.isActive()) m_pauseTick.start();
        Q_EMIT errorTextChanged();  // the time left went down
    } else if (m_pauseTick.isActive()) {
        // The text is cleared directly because setErrorText() would stay silent if it was already
        // empty, as when the dialog opened during a pause; the shown text still changes from the
        // countdown to nothing.
        m_pauseTick.stop();
        m_errorText.clear();  // the wrong PIN that led to the pause is history
        Q_EMIT errorTextChanged();
    }
}

void DialogSettingsPinModel::setErrorText(const QString& text) {
    if (text == m_errorText) return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

}  // namespace vitrel::ui::service
