/*
 * Builds the contents of the greeting cards as plain values. Each factory starts from a default
 * card, which is the hidden one, and returns it early when its input is missing, so callers can
 * compare whole cards to detect a change. Invitation text passes through digitRuns() when the card
 * is built and through styledRuns() when it is drawn, which lets the colours vary without reading
 * the order again. The placeholder picture is chosen separately, from the design's values and the
 * build configuration.
 */
#include "ui/greeting/GreetingCards.h"

#include <algorithm>
#include <cmath>

#include "app/branding/design/MirvelTools.h"
#include "app/branding/design/ServiceMirvelBuildConfig.h"
#include "app/branding/design/ServiceMirvelDesign.h"
#include "app/branding/text/TranslationLookup.h"
#include "app/models/AppContext.h"
#include "app/models/Order.h"
#include "support/format/ToolsMapper.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/shell/EngineAddresses.h"
#include "ui/widgets/BundleAssets.h"

namespace vitrel::ui::greeting {

using app::branding::AppTranslates;

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

QString upperIfDefault(const std::string& text) {
    return q(app::branding::toUpperCaseIfDefault(std::string_view(text)));
}

// ASCII digits only; QChar::isDigit() would also accept the decimal digits of other scripts.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

}  // namespace

std::vector<TextRun> digitRuns(const QString& text) {
    std::vector<TextRun> runs;
    qsizetype start = 0;
    while (start < text.size()) {
        const bool digits = isDigit(text[start]);
        // Starting one past `start` keeps each run non-empty and the loop moving. "Get 100 points"
        // gives "Get ", "100" and " points"; an empty text gives no runs.
        qsizetype end = start + 1;
        while (end < text.size() && isDigit(text[end]) == digits) ++end;
        runs.push_back({text.mid(start, end - start), digits});
        start = end;
    }
    return runs;
}

QString styledRuns(const std::vector<TextRun>& runs, const QString& digitColor,
                   const QString& textColor) {
    QString out;
    for (const auto& run : runs) {
        QString escaped = run.text.toHtmlEscaped();
        // Must follow the escaping, which would otherwise turn the inserted tag into visible text.
        escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));
        // The two-argument arg() replaces both places in one pass, so a "%1" or "%2" within the
        // text itself stays as it is.
        out += QStringLiteral("<font color=\"%1\">%2</font>")
                   .arg(run.digits ? digitColor : textColor, escaped);
    }
    return out;
}

AnonymCard AnonymCard::of(const app::models::AppContext* context) {
    AnonymCard card;
    if (!context) return card;
    const app::models::Order* order = context->order() ? &*context->order() : nullptr;
    if (!order) return card;  // an empty loyalty: both texts empty
    const auto& loyalty = order->loyalty();
    card.greeting = upperIfDefault(loyalty.anonymousGreetingText());
    card.invitation = upperIfDefault(loyalty.anonymousLoyaltyText());
    // Loyalty code data alone does not show the card. Returning a fresh card keeps every hidden
    // card equal to the default.
    if (card.greeting.isEmpty() && card.invitation.isEmpty()) return AnonymCard{};
    card.visible = true;
    card.invitationRuns = digitRuns(card.invitation);
    card.qrData = q(loyalty.anonymousQrData());
    return card;
}

ClientCard ClientCard::of(const app::models::Order* order) {
    ClientCard card;
    if (!order || !order->client()) return card;
    const auto& client = *order->client();
    const auto& loyalty = order->loyalty();
    card.visible = true;
    // The recommendations heading takes the place of the client's greeting message, but only while
    // there are no promotions.
    const bool heading = !loyalty.recommendations().empty() && loyalty.promotions().empty();
    card.message = heading
                       ? q(app::branding::toUpperCaseIfDefault(AppTranslates::recommendationsTitle))
                       : upperIfDefault(loyalty.clientGreetingMessage());
    // Tested on the source values, so the height follows the presence of a message and not its
    // capitalised form.
    card.tall = heading || !loyalty.clientGreetingMessage().empty();
    card.greetingWord = q(app::branding::toString(AppTranslates::profileGreeting));
    card.name = upperIfDefault(client.name());
    // The label and points below are filled in regardless; a view has to check this flag before
    // showing them.
    card.showPoints = loyalty.bonusEarnEnabled();
    card.pointsLabel = q(app::branding::toString(AppTranslates::pluralBonusZero));
    card.pointsText = q(
        support::format::ToolsMapper::roundPrice_optionalDot(double(loyalty.clientPointsTotal())));
    card.imageUrl = q(client.imageUrl());
    return card;
}

ProfilePlaceholder ProfilePlaceholder::choose(const std::optional<std::string>& female,
                                              const std::optional<std::string>& male,
                                              const std::optional<std::string>& neutral,
                                              const std::optional<std::string>& debugUrl) {
    ProfilePlaceholder p;
    // With none of the three values set, the default stands: the built-in picture with an empty
    // path and source.
    if (!female && !male && !neutral) return p;
    p.builtIn = false;
    std::string path = "assets/images/profile_male.svg";
    bool network = false;
    if (neutral && debugUrl) {
        const QUrl debug(q(*debugUrl));
        // Text without a scheme parses as a path with an empty host and so falls through to the
        // local picture. Of a usable address only the host is kept: the scheme becomes https, and
        // port and path are dropped.
        if (debug.isValid() && !debug.host().isEmpty()) {
            path = app::branding::useGlobalLinkIfNeed(*neutral,
                                                      "https://" + debug.host().toStdString());
            network = true;
        }
    }
    if (!network && neutral) {
        // Only the last segment counts locally: "brand/avatars/neutral.svg" becomes
        // "assets/images/neutral.svg", and a value without a slash is used whole.
        const auto slash = neutral->rfind('/');
        path =
            "assets/images/" + (slash == std::string::npos ? *neutral : neutral->substr(slash + 1));
    }
    p.path = q(path);
    p.network = network;
    p.isSvg = p.path.toLower().endsWith(QLatin1String(".svg"));
    p.source =
        network ? shell::EngineAddresses::allow(QUrl(q(path))) : widgets::BundleAssets::url(path);
    return p;
}

// Without a registered design service the built-in picture is returned. The debug address is
// handed on only while the debug source is on; otherwise choose() cannot take its network branch.
ProfilePlaceholder ProfilePlaceholder::current() {
    auto& registry = support::registry::ServiceRegistry::instance();
    if (!registry.isRegistered<app::branding::ServiceMirvelDesign>()) return {};
    const auto& config = registry.get<app::branding::ServiceMirvelDesign>()->designConfig();
    using app::branding::ServiceMirvelBuildConfig;
    std::optional<std::string> debugUrl;
    if (ServiceMirvelBuildConfig::useDebugUrl()) debugUrl = ServiceMirvelBuildConfig::debugUrl();
    return choose(config.text("avatar_placeholder_female"), config.text("avatar_placeholder_male"),
                  config.text("avatar_placeholder_neutral"), debugUrl);
}

}  // namespace vitrel::ui::greeting
