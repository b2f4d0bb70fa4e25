#pragma once
// The promotions bar's view-model: its items (recommendation groups, then promotions) read from
// the current context, the pager's arithmetic for QML (which item a page shows, the current
// index, the automatic advance), the measures of its pages and cards, the shared font size of
// the dish names, pre-loading of the pictures, and what happens when a promotion's picture
// fails (logged, recorded as failed, the context announced again so the home screen drops it).

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/promo/PromoItemsModel.h"
#include "ui/shell/ContextFollower.h"

namespace vitrel::app::services {
class ServiceDisplayScale;
}

namespace vitrel::ui::promo {

class WidgetPromoBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vitrel::ui::promo::PromoItemsModel* items READ items CONSTANT)
    /// Goes up at every change of the items or the design (pages re-read their item).
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    /// Number of items (n).
    Q_PROPERTY(int count READ count NOTIFY revisionChanged)
    /// Pages of the pager (1 for a single item).
    Q_PROPERTY(int pageCount READ pageCount NOTIFY revisionChanged)
    /// The page the pager starts on (10 × n).
    Q_PROPERTY(int startPage READ startPage NOTIFY revisionChanged)
    /// The bar holds exactly one promotion.
    Q_PROPERTY(bool singlePromotion READ singlePromotion NOTIFY revisionChanged)
    /// Corner radius of the bar and its pages: none in the modern preset, else "rounded_card"
    /// (16 when absent) times the font factor.
    Q_PROPERTY(qreal radius READ radius NOTIFY revisionChanged)
    /// Side of a page's content square: 500 f on the 4:3 canvas, else 344 h.
    Q_PROPERTY(qreal contentSide READ contentSide NOTIFY revisionChanged)
    /// The indicator's distance from the bottom: 20 v, classic 10 v.
    Q_PROPERTY(qreal indicatorGap READ indicatorGap NOTIFY revisionChanged)
    /// Width of a single card and of a card of a larger group, for the content box last given.
    Q_PROPERTY(qreal singleCardWidth READ singleCardWidth NOTIFY cardsChanged)
    Q_PROPERTY(qreal quadCardWidth READ quadCardWidth NOTIFY cardsChanged)
    /// The one font size of every dish name in the bar.
    Q_PROPERTY(qreal nameFontSize READ nameFontSize NOTIFY cardsChanged)
    /// Time between automatic advances and of one advance's animation (benchmarks shorten them).
    Q_PROPERTY(
        int advanceInterval READ advanceInterval WRITE setAdvanceInterval NOTIFY timingChanged)
    Q_PROPERTY(
        int advanceDuration READ advanceDuration WRITE setAdvanceDuration NOTIFY timingChanged)

public:
    explicit WidgetPromoBarModel(QObject* parent = nullptr);
    ~WidgetPromoBarModel() override;

    PromoItemsModel* items() const { return m_items; }
    int revision() const { return m_revision; }
    int count() const { return int(m_items->rows().size()); }
    int pageCount() const;
    int startPage() const;
    bool singlePromotion() const { return m_promotions == 1; }
    qreal radius() const;
    qreal contentSide() const;
    qreal indicatorGap() const;
    qreal singleCardWidth() const { return m_singleWidth; }
    qreal quadCardWidth() const { return m_quadWidth; }
    qreal nameFontSize() const { return m_nameSize; }
    int advanceInterval() const { return m_interval; }
    void setAdvanceInterval(int ms);
    int advanceDuration() const { return m_duration; }
    void setAdvanceDuration(int ms);

    /// The item a page shows (index into items), −1 without items.
    Q_INVOKABLE int itemAt(int page) const;
    /// The item's row as a map (see PromoRow::toMap); empty for a bad index.
    Q_INVOKABLE QVariantMap item(int index) const;
    /// The indicator's index at a fractional page position.
    Q_INVOKABLE int indexForPosition(qreal position) const;
    /// One automatic advance from a position: {jump: page or −1, to: page}; {to: −1} for none.
    Q_INVOKABLE QVariant advance(qreal position) const;
    /// The page showing the same item near the middle of the pages.
    Q_INVOKABLE int recentred(int page) const;
    /// The content box of a recommendation page (the square less the indicator's room): sets
    /// the card widths and the names' shared size.
    Q_INVOKABLE void setContentBox(qreal width, qreal height);
    /// A promotion's picture could not be shown: logged with the error, recorded as failed and
    /// the context announced again (after the current event), once per address.
    Q_INVOKABLE void imageFailed(const QString& url);

    /// Re-reads the context (what every update does) and pre-loads the pictures.
    void refresh();
    /// Fetches every promotion's picture, then every dish picture, into the picture cache.
    void preloadCovers() const;

Q_SIGNALS:
    void revisionChanged();
    void cardsChanged();
    void timingChanged();

private:
    void updateCards();

    PromoItemsModel* m_items;
    std::vector<QString> m_singleNames;
    std::vector<QString> m_quadNames;
    std::vector<QString> m_pictures;
    int m_promotions = 0;
    int m_revision = 0;
    qreal m_boxWidth = 0;
    qreal m_boxHeight = 0;
    qreal m_singleWidth = 0;
    qreal m_quadWidth = 0;
    qreal m_nameSize = 10;
    int m_interval = 6000;
    int m_duration = 500;
    shell::ContextFollower m_follower;
    std::weak_ptr<app::services::ServiceDisplayScale> m_scale;
    std::uint64_t m_scaleListener = 0;
};

}  // namespace vitrel::ui::promo
