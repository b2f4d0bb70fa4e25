/*
 * Turns the design service's values into Qt types for QML. The constructor fills the cached
 * properties; on each design event refresh() compares fresh values with them, signals those that
 * differ, updates the colour and text role objects and announces the revision last. Lookups of
 * colours, fonts, numbers and texts by name bypass the cache and read the design at each call. A
 * change of the display scale takes a shorter way that updates only the text styles.
 */
#include "ui/theme/DesignSource.h"

#include <QJSEngine>
#include <algorithm>

#include "app/branding/design/ServiceMirvelDesign.h"
#include "app/branding/text/TranslationLookup.h"
#include "app/services/scale/ServiceDisplayScale.h"
#include "support/events/ToolsEventBus.h"
#include "support/logging/Log.h"
#include "support/registry/ServiceRegistry.h"

namespace vitrel::ui::theme {

using app::branding::ServiceMirvelDesign;
using app::branding::TextStyle;
using support::registry::locate;

namespace {

// Replaces the colour's own alpha; a missing colour counts as black. No value with alpha 102 gives
// black at 40 % opacity.
QColor withAlpha(std::optional<std::uint32_t> argb, int alpha) {
    QColor c = QColor::fromRgba(argb.value_or(0xFF000000));
    c.setAlpha(alpha);
    return c;
}

std::string key(const QString& text) {
    return text.toStdString();
}

}  // namespace

DesignSource::DesignSource(QObject* parent)
    : QObject(parent), m_colors(new ColorRoles(this)), m_styles(new TextRoles(this)) {
    auto& registry = support::registry::ServiceRegistry::instance();
    // The scale service is optional. Without it no listener is added and m_scale stays empty,
    // which the destructor allows for.
    if (registry.isRegistered<app::services::ServiceDisplayScale>()) {
        auto scale = registry.get<app::services::ServiceDisplayScale>();
        m_scale = scale;
        // Refreshes the text roles alone: colours and the revision stay as they are.
        m_scaleListener = scale->addListener([this] { m_styles->refresh(*design()); });
    }
    auto bus = locate<support::events::ToolsEventBus>();
    m_subscription = bus->listen<app::branding::EventDesignUpdate>(
        [this](const app::branding::EventDesignUpdate&) { refresh(); });
    const auto d = design();
    // This choice and the reads below must match those in refresh(); otherwise the first update
    // would announce changes that did not happen. No signals are needed, as nothing can be
    // connected yet.
    m_preset = d->isClassic()  ? QStringLiteral("classic")
               : d->isModern() ? QStringLiteral("modern")
                               : QStringLiteral("basic");
    m_isDark = d->isDark();
    m_dividerSize = d->dividerSize();
    m_caps = d->designConfig().isDefaultUpperCase();
    m_dimColor = dimColorOf(*d);
    m_colors->refresh(*d);
    m_styles->refresh(*d);
}

DesignSource::~DesignSource() {
    // The listener captures `this`, so it must go before the object does. The weak pointer yields
    // null when the service was destroyed first.
    if (auto scale = m_scale.lock()) scale->removeListener(m_scaleListener);
}

DesignSource* DesignSource::create(QQmlEngine*, QJSEngine*) {
    auto* source = locate<DesignSource>().get();
    QJSEngine::setObjectOwnership(source, QJSEngine::CppOwnership);
    return source;
}

std::shared_ptr<ServiceMirvelDesign> DesignSource::design() const {
    return locate<ServiceMirvelDesign>();
}

void DesignSource::refresh() {
    const auto d = design();
    const QString preset = d->isClassic()  ? QStringLiteral("classic")
                           : d->isModern() ? QStringLiteral("modern")
                                           : QStringLiteral("basic");
    const bool dark = d->isDark();
    const qreal divider = d->dividerSize();
    const bool caps = d->designConfig().isDefaultUpperCase();
    const QColor dim = dimColorOf(*d);

    // Sent while the cached members still hold the old values, so a listener can read the state
    // that is about to go.
    Q_EMIT aboutToChange();
    // Raised before the property signals but announced after the role objects are refreshed, so
    // bindings on the revision run again only when everything here is up to date.
    ++m_revision;
    if (preset != m_preset) {
        m_preset = preset;
        Q_EMIT presetChanged();
    }
    if (dark != m_isDark) {
        m_isDark = dark;
        Q_EMIT isDarkChanged();
    }
    // qFuzzyCompare() works relative to the values, which fits thicknesses such as 1 and 1.5 but
    // would not work for comparing with 0.
    if (!qFuzzyCompare(divider, m_dividerSize)) {
        m_dividerSize = divider;
        Q_EMIT dividerSizeChanged();
    }
    if (caps != m_caps) {
        m_caps = caps;
        Q_EMIT capsChanged();
    }
    if (dim != m_dimColor) {
        m_dimColor = dim;
        Q_EMIT dimColorChanged();
    }
    m_colors->refresh(*d);
    m_styles->refresh(*d);
    Q_EMIT revisionChanged();
}

QColor DesignSource::color(const QString& basic, const QString& classic,
                           const QString& modern) const {
    const auto argb = design()->colorSwitch(key(basic), key(classic), key(modern));
    if (!argb) {
        support::logging::logE("no colour role " + key(basic) + " / " + key(classic) + " / " +
                               key(modern) + " in preset " + m_preset.toStdString());
        // Transparent is still a valid colour, unlike the invalid one designColor() returns for an
        // unset name.
        return QColor(Qt::transparent);
    }
    return QColor::fromRgba(*argb);
}

QFont DesignSource::font(const QString& basic, const QString& classic,
                         const QString& modern) const {
    return fontOf(design()->textSwitch(key(basic), key(classic), key(modern)));
}

qreal DesignSource::lineHeight(const QString& basic, const QString& classic,
                               const QString& modern) const {
    return design()->textSwitch(key(basic), key(classic), key(modern)).height.value_or(1.0);
}

QFont DesignSource::fontOf(const TextStyle& style) {
    QFont font;
    QStringList families;
    if (!style.fontFamily.empty()) families << QString::fromStdString(style.fontFamily);
    for (const auto& fallback : style.fontFamilyFallback)
        families << QString::fromStdString(fallback);
    // With no family named, the font keeps the application's default family.
    if (!families.isEmpty()) {
        font.setFamily(families.front());
        font.setFamilies(families);
    }
    // Qt needs a pixel size above zero: 15.6 becomes 16, while 0.3 rounds to 0 and is raised to 1.
    font.setPixelSize(std::max(1, qRound(style.fontSize.value_or(14.0))));
    if (style.letterSpacing) font.setLetterSpacing(QFont::AbsoluteSpacing, *style.letterSpacing);
    // Qt 6 accepts weights from 1 to 1000, so a variation of 1200 is cut to 1000.
    if (auto weight = style.variation("wght"))
        font.setWeight(static_cast<QFont::Weight>(std::clamp(qRound(*weight), 1, 1000)));
    if (auto width = style.variation("wdth")) font.setStretch(std::clamp(qRound(*width), 1, 4000));
    return font;
}

QColor DesignSource::designColor(const QString& name) const {
    const auto argb = design()->designConfig().color(key(name));
    // hasDesignColor() relies on the invalid colour to tell an unset name from a set one.
    return argb ? QColor::fromRgba(*argb) : QColor();
}

QVariant DesignSource::designNumber(const QString& name) const {
    const auto number = design()->designConfig().number(key(name));
    // The empty variant keeps an unset number apart from one set to 0.
    return number ? QVariant(*number) : QVariant();
}

QString DesignSource::designText(const QString& name) const {
    // A text set to "" and an unset one look the same to the caller.
    return QString::fromStdString(design()->designConfig().text(key(name)).value_or(""));
}

QColor DesignSource::dimColorOf(const ServiceMirvelDesign& design) {
    // The design's own tone keeps its alpha; the fixed opacities below, 40 % for 102 and 80 % for
    // 204, apply only without it.
    if (auto tone = design.designConfig().color("preloader_tone")) return QColor::fromRgba(*tone);
    return design.configSwitch(
        [](const app::branding::DesignConfigBasic& s) {
            return withAlpha(s.color("plain_2"), 102);
        },
        [](const app::branding::DesignConfigClassic& s) {
            return withAlpha(s.color("superdark"), 204);
        },
        [](const app::branding::DesignConfigModern& s) {
            return withAlpha(s.color("plain_1"), 102);
        });
}

QString DesignSource::tr(const QString& name) const {
    const auto translationKey = app::branding::appTranslatesFromName(key(name));
    if (!translationKey) {
        support::logging::logE("unknown translation key " + key(name));
        return name;
    }
    return QString::fromStdString(app::branding::toString(*translationKey));
}

QString DesignSource::trUpper(const QString& name) const {
    const auto translationKey = app::branding::appTranslatesFromName(key(name));
    // An unknown key goes through tr(), which logs it and returns the name, so the caption shows
    // the key instead of staying blank.
    if (!translationKey) return upper(tr(name));
    return QString::fromStdString(app::branding::toUpperCaseIfDefault(*translationKey));
}

QString DesignSource::upper(const QString& text) const {
    // The view points into a temporary string that lives until the end of this expression, so the
    // view must not be stored for later use.
    return QString::fromStdString(app::branding::toUpperCaseIfDefault(std::string_view(key(text))));
}

}  // namespace vitrel::ui::theme
