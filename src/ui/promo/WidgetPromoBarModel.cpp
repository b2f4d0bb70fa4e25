/*
 * Gathers dishes and promotions from the context service, turns them into rows and keeps the card
 * widths and shared name size in step with them. A context or scale change runs refresh, which
 * replaces the rows, collects names and picture addresses from the new data, announces a revision
 * and then re-measures. A new content box re-measures without touching the rows. The paging calls
 * hand the current row count to PromoPager, so they hold no page state here. A failed picture goes
 * the other way: it is recorded in the context service, and an event then announces the context
 * again.
 */
#include "ui/promo/WidgetPromoBarModel.h"

#include <QTimer>
#include <QUrl>

#include "app/branding/design/ServiceMirvelDesign.h"
#include "app/models/EventAppContextChanged.h"
#include "app/services/intake/ServiceAppContext.h"
#include "app/services/scale/ServiceDisplayScale.h"
#include "support/logging/Log.h"
#include "support/registry/ServiceRegistry.h"
#include "support/rest/Masking.h"
#include "ui/promo/RecommendationCard.h"
#include "ui/promo/WidgetRecommendationModel.h"
#include "ui/shell/PictureImageProvider.h"
#include "ui/theme/DesignSource.h"

namespace vitrel::ui::promo {

using app::branding::ServiceMirvelDesign;
using support::registry::ServiceRegistry;

namespace {

// Null when the service is not registered; callers then fall back to unscaled values, so the model
// also works without it.
std::shared_ptr<app::services::ServiceDisplayScale> scale() {
    auto& registry = ServiceRegistry::instance();
    return registry.isRegistered<app::services::ServiceDisplayScale>()
               ? registry.get<app::services::ServiceDisplayScale>()
               : nullptr;
}

std::shared_ptr<ServiceMirvelDesign> design() {
    auto& registry = ServiceRegistry::instance();
    return registry.isRegistered<ServiceMirvelDesign>() ? registry.get<ServiceMirvelDesign>()
                                                        : nullptr;
}

}  // namespace

WidgetPromoBarModel::WidgetPromoBarModel(QObject* parent)
    : QObject(parent),
      m_items(new PromoItemsModel(this)),
      // The promotions come from the context service as well, so the refresh reads it itself.
      m_follower([this](const app::models::AppContext*) { refresh(); }) {
    if (auto s = scale()) {
        m_scale = s;
        // The listener captures this, so it has to be removed before the model goes; the
        // destructor does that with the number kept here.
        m_scaleListener = s->addListener([this] { refresh(); });
    }
    refresh();
}

WidgetPromoBarModel::~WidgetPromoBarModel() {
    // The model holds the scale service weakly and does not prolong its life. If the service went
    // first, lock gives null and there is nothing to remove.
    if (auto s = m_scale.lock()) s->removeListener(m_scaleListener);
}

void WidgetPromoBarModel::refresh() {
    std::vector<app::models::Recommendation> recommendations;
    std::vector<app::models::Promotion> promotions;
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<app::services::ServiceAppContext>()) {
        const auto contexts = registry.get<app::services::ServiceAppContext>();
        promotions = contexts->getPromotions();
        const auto& context = contexts->context();
        // Without a context or an order there are no dishes, but the promotions read above still
        // fill the bar.
        if (context && context->order())
            recommendations = context->order()->loyalty().recommendations();
    }
    const auto d = design();
    const bool upper = d ? d->designConfig().isDefaultUpperCase() : true;
    const auto items = initAllItems(recommendations, promotions);
    m_items->setRows(PromoRow::of(items, upper));
    m_promotions = int(promotions.size());

    m_singleNames.clear();
    m_quadNames.clear();
    // Names are taken from the rows just set, so the text measured is the text the cards carry.
    // Five dishes make a group of four and a group of one: four names go to the larger group's
    // list and the fifth to the single list, because the two kinds of card have different name
    // boxes.
    for (const auto& row : m_items->rows()) {
        if (row.isPromotion) continue;
        for (const auto& card : row.cards)
            (row.cards.size() == 1 ? m_singleNames : m_quadNames).push_back(card.name);
    }
    std::vector<QString> pictures;
    for (const auto& promotion : promotions)
        if (!promotion.imageUrl().empty())
            pictures.push_back(QString::fromStdString(promotion.imageUrl()));
    for (const auto& dish : recommendations)
        if (!dish.imageUrl().empty()) pictures.push_back(QString::fromStdString(dish.imageUrl()));
    // Compared before the move overwrites the old list. Refresh also runs on scale changes, and an
    // unchanged list then starts no new preload.
    const bool newPictures = pictures != m_pictures;
    m_pictures = std::move(pictures);

    // Raised even when the rows come out equal, since the radius, gaps and content side share this
    // signal and may have changed with the design or the scale.
    ++m_revision;
    Q_EMIT revisionChanged();
    updateCards();
    if (newPictures) preloadCovers();
}

void WidgetPromoBarModel::preloadCovers() const {
    for (const auto& url : m_pictures) shell::PictureFetches::instance().preload(url);
}

int WidgetPromoBarModel::pageCount() const {
    return PromoPager::pageCount(count());
}
int WidgetPromoBarModel::startPage() const {
    return PromoPager::startPage(count());
}

qreal WidgetPromoBarModel::radius() const {
    const auto d = design();
    if (!d || d->isModern()) return 0;
    const auto s = scale();
    return d->designConfig().number("rounded_card").value_or(16) * (s ? s->fontFactor() : 1.0);
}

qreal WidgetPromoBarModel::contentSide() const {
    const auto s = scale();
    if (!s) return 500;
    return s->isWideScreen() ? s->scaleF(500) : s->scaleW(344);
}

qreal WidgetPromoBarModel::indicatorGap() const {
    const auto d = design();
    const auto s = scale();
    const qreal gap = d && d->isClassic() ? 10 : 20;
    return s ? s->scaleH(gap) : gap;
}

void WidgetPromoBarModel::setAdvanceInterval(int ms) {
    // An interval of 0 is refused here, whereas the duration below accepts 0; a refused value
    // leaves the old one in place without a signal.
    if (ms == m_interval || ms <= 0) return;
    m_interval = ms;
    Q_EMIT timingChanged();
}

void WidgetPromoBarModel::setAdvanceDuration(int ms) {
    if (ms == m_duration || ms < 0) return;
    m_duration = ms;
    Q_EMIT timingChanged();
}

int WidgetPromoBarModel::itemAt(int page) const {
    return PromoPager::itemAt(page, count());
}

QVariantMap WidgetPromoBarModel::item(int index) const {
    // The check comes before the cast to an unsigned index, where -1, the answer of itemAt for an
    // empty bar, would become a huge number.
    if (index < 0 || index >= count()) return {};
    return m_items->rows()[std::size_t(index)].toMap();
}

int WidgetPromoBarModel::indexForPosition(qreal position) const {
    return PromoPager::indexForPosition(position, count());
}

QVariant WidgetPromoBarModel::advance(qreal position) const {
    const auto next = PromoPager::advance(position, count());
    if (!next) return QVariantMap{{QStringLiteral("jump"), -1}, {QStringLiteral("to"), -1}};
    // A jump of -1 means that no jump is needed. With 3 items, position 33 gives jump 30 and to
    // 31, while position 30 gives jump -1 and to 31.
    return QVariantMap{{QStringLiteral("jump"), next->jumpTo.value_or(-1)},
                       {QStringLiteral("to"), next->animateTo}};
}

int WidgetPromoBarModel::recentred(int page) const {
    return PromoPager::recentred(page, count());
}

void WidgetPromoBarModel::setContentBox(qreal width, qreal height) {
    // qFuzzyCompare is relative and does not work against 0, the initial size; adding 1 to both
    // sides avoids that.
    if (qFuzzyCompare(width + 1, m_boxWidth + 1) && qFuzzyCompare(height + 1, m_boxHeight + 1))
        return;
    m_boxWidth = width;
    m_boxHeight = height;
    updateCards();
}

void WidgetPromoBarModel::updateCards() {
    const auto s = scale();
    const qreal gapH = s ? s->scaleW(10) : 10;
    const qreal gapV = s ? s->scaleH(10) : 10;
    const qreal factor = s ? s->fontFactor() : 1.0;
    const auto layout = RecommendationPageLayout::of(QSizeF(m_boxWidth, m_boxHeight), gapH, gapV);
    // Starts at the upper limit and can only shrink. If the grouped names fit at 12 and the single
    // name at 24, both end up at 12.
    qreal size = 40;
    bool any = false;
    if (const auto d = design()) {
        // The 14 does not affect the result, as the fitting sets its own pixel size on a copy of
        // the font.
        const QFont font = WidgetRecommendationModel::nameFontOf(14);
        const auto fit = [&](const std::vector<QString>& names, qreal width, bool single) {
            // Until a content box is given the widths are 0, so nothing is measured and the name
            // size stays at 10.
            if (names.empty() || width <= 0) return;
            const auto m = RecommendationMetrics::of(width, single, factor);
            size =
                std::min(size, groupDishNameSize(names, font, 7.0 / 6.0, m.nameBox, 12 * m.unit));
            any = true;
        };
        fit(m_quadNames, layout.quadWidth, false);
        fit(m_singleNames, layout.singleWidth, true);
    }
    const qreal nameSize = any ? size : 10;
    // Exact comparison is enough, because the same inputs give the same results; a refresh that
    // leaves the measures alone sends no cardsChanged.
    if (layout.singleWidth == m_singleWidth && layout.quadWidth == m_quadWidth &&
        nameSize == m_nameSize)
        return;
    m_singleWidth = layout.singleWidth;
    m_quadWidth = layout.quadWidth;
    m_nameSize = nameSize;
    Q_EMIT cardsChanged();
}

void WidgetPromoBarModel::imageFailed(const QString& url) {
    // The log lines carry this masked form, while the error lookup and the failure record need the
    // address as given.
    const std::string shown = support::rest::Masking::uri(QUrl(url));
    QString reason = shell::PictureFetches::instance().lastError(url);
    if (reason.isEmpty()) reason = QStringLiteral("The picture could not be loaded or decoded");
    const std::string error = reason.toStdString();
    support::logging::logE("Failed show " + shown, error);
    support::logging::logE("errorWidget " + shown, error);
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<app::services::ServiceAppContext>()) return;
    // A false result ends the call before the event is posted, which keeps a repeated failure from
    // rebuilding the screen again and again.
    if (!registry.get<app::services::ServiceAppContext>()->addFailedImage(url.toStdString()))
        return;
    // Not from inside the picture's own signal: the home screen's rebuild may remove this bar.
    QTimer::singleShot(0, [] {
        auto& r = ServiceRegistry::instance();
        if (r.isRegistered<support::events::ToolsEventBus>())
            r.get<support::events::ToolsEventBus>()->post(app::models::EventAppContextChanged());
    });
}

}  // namespace vitrel::ui::promo
