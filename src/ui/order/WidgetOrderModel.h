#pragma once
// The order panel's view-model: the title, the order list (an incremental list model), the
// price-column controller, the loyalty cards and the summary figures, all read from the current
// app context. It follows context and design updates and display-scale changes; after each of
// them it starts a new price-column pass and announces `updated` (the list then scrolls to its
// end). The price column is measured from the fonts at once (OrderPriceColumn), again after
// a design, font or display-scale change. Each update is drawn in the next pass of the event
// loop (see `window`), not after the platform's idle wait for a requested frame.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <cstdint>
#include <memory>

#include "ui/order/OrderPriceColumn.h"
#include "ui/shell/ContextFollower.h"

namespace vitrel::app::models {
class Order;
}
namespace vitrel::app::services {
class ServiceDisplayScale;
}

namespace vitrel::ui::order {

class OrderLinesModel;
class WidgetOrderItemPriceWidthController;

/// The figures of the order panel below the list, from one order.
struct OrderFigures {
    QString title;
    bool loyaltyEnabled = false;
    bool bonusEarnEnabled = false;
    int promotionsApplied = 0;
    qreal pointsEarned = 0;
    bool hasClient = false;
    QString costText = QStringLiteral("0");
    qreal discount = 0;
    /// The discount's landing text, in the price format ("123.50").
    QString discountText = QStringLiteral("0");
    qreal pointsSpent = 0;
    QString pointsSpentText = QStringLiteral("0");
    qreal total = 0;
    /// The total's landing text, in the price format ("1 111.50", "-20").
    QString totalText = QStringLiteral("0");

    bool operator==(const OrderFigures&) const = default;

    /// Total = cost − discount − points spent rounded to two decimals, in exact decimals.
    static OrderFigures of(const app::models::Order& order);
};

class WidgetOrderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The rows of the order list.
    Q_PROPERTY(vitrel::ui::order::OrderLinesModel* lines READ lines CONSTANT)
    /// The shared price-column controller.
    Q_PROPERTY(
        vitrel::ui::order::WidgetOrderItemPriceWidthController* priceWidth READ priceWidth CONSTANT)
    /// "ЗАКАЗ 42" (caption upper-cased if default, number when 0 or more).
    Q_PROPERTY(QString titleText READ titleText NOTIFY figuresChanged)
    /// The loyalty block is shown.
    Q_PROPERTY(bool loyaltyEnabled READ loyaltyEnabled NOTIFY figuresChanged)
    /// The points card is shown beside the promotions card.
    Q_PROPERTY(bool bonusEarnEnabled READ bonusEarnEnabled NOTIFY figuresChanged)
    /// Promotions applied to the order; the card is active above 0.
    Q_PROPERTY(int promotionsApplied READ promotionsApplied NOTIFY figuresChanged)
    /// Points the order earns; the card is active above 0 and counts with the prefix "+ "
    /// from 1.
    Q_PROPERTY(qreal pointsEarned READ pointsEarned NOTIFY figuresChanged)
    /// The order has a loyalty client (the points card's caption names the guest).
    Q_PROPERTY(bool hasClient READ hasClient NOTIFY figuresChanged)
    /// The order amount before discount, in the price format.
    Q_PROPERTY(QString costText READ costText NOTIFY figuresChanged)
    /// The discount (counted on screen in whole units), and the exact text the count ends on.
    Q_PROPERTY(qreal discount READ discount NOTIFY figuresChanged)
    Q_PROPERTY(QString discountText READ discountText NOTIFY figuresChanged)
    /// Points spent, and their text in the price format.
    Q_PROPERTY(qreal pointsSpent READ pointsSpent NOTIFY figuresChanged)
    Q_PROPERTY(QString pointsSpentText READ pointsSpentText NOTIFY figuresChanged)
    /// The amount to pay (counted on screen in whole units), and the exact text the count ends
    /// on; may be negative.
    Q_PROPERTY(qreal total READ total NOTIFY figuresChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY figuresChanged)
    /// The window the panel is drawn in (null while it has none): after an update it is asked
    /// for a frame at once.
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)

public:
    /// Reads the current context and follows its updates.
    explicit WidgetOrderModel(QObject* parent = nullptr);
    ~WidgetOrderModel() override;

    /// Re-reads the current context (what every update does).
    Q_INVOKABLE void refresh() { m_follower.refresh(); }
    /// Measures the price column again without new data (the settings icon came or went, the
    /// fonts or the display scale changed).
    Q_INVOKABLE void remeasure();
    /// The settings icon was tapped: the PIN, then the connect or status dialog.
    Q_INVOKABLE void onTapSettings();

    OrderLinesModel* lines() const { return m_lines; }
    WidgetOrderItemPriceWidthController* priceWidth() const { return m_priceWidth; }
    const OrderFigures& figures() const { return m_figures; }
    QString titleText() const { return m_figures.title; }
    bool loyaltyEnabled() const { return m_figures.loyaltyEnabled; }
    bool bonusEarnEnabled() const { return m_figures.bonusEarnEnabled; }
    int promotionsApplied() const { return m_figures.promotionsApplied; }
    qreal pointsEarned() const { return m_figures.pointsEarned; }
    bool hasClient() const { return m_figures.hasClient; }
    QString costText() const { return m_figures.costText; }
    qreal discount() const { return m_figures.discount; }
    QString discountText() const { return m_figures.discountText; }
    qreal pointsSpent() const { return m_figures.pointsSpent; }
    QString pointsSpentText() const { return m_figures.pointsSpentText; }
    qreal total() const { return m_figures.total; }
    QString totalText() const { return m_figures.totalText; }
    QQuickWindow* window() const { return m_window; }
    void setWindow(QQuickWindow* window);

Q_SIGNALS:
    void figuresChanged();
    /// The panel was updated from outside: the list scrolls to its end after the next frame.
    void updated();
    void windowChanged();

private:
    OrderLinesModel* m_lines;
    WidgetOrderItemPriceWidthController* m_priceWidth;
    OrderFigures m_figures;
    OrderPriceColumn m_priceColumn;
    std::weak_ptr<app::services::ServiceDisplayScale> m_scale;
    std::uint64_t m_scaleListener = 0;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frameConnection;
    /// A frame was asked for and has not been drawn yet.
    bool m_frameAsked = false;
    // Last: its subscriptions end before the members its refresh reads.
    shell::ContextFollower m_follower;

    void show(const app::models::AppContext* context);
    void askForFrame();
};

}  // namespace vitrel::ui::order
