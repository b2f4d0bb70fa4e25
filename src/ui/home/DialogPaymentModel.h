#pragma once
// The payment card's texts, from the current context: waiting for payment (title, message,
// busy indicator) or paid (thank-you title, the guest's name when known, the points earned by a
// loyalty client, done icon). A named client is thanked by name: "Анна, вам начислено" when
// the points line follows, else "Анна, спасибо за заказ!". Whether the card is shown at all is
// the home screen's decision.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <optional>

#include "ui/shell/ContextFollower.h"

namespace vitrel::app::models {
class AppContext;
}

namespace vitrel::ui::home {

struct PaymentTexts {
    bool paid = false;
    QString title;
    QString message;
    bool pointsShown = false;
    /// "+120": no space, no grouping.
    QString pointsNumber;
    /// " баллов": a space and the plural word, lower-cased.
    QString pointsWord;

    bool operator==(const PaymentTexts&) const = default;

    /// The texts for a context (none: an empty order, waiting for payment).
    static PaymentTexts of(const app::models::AppContext* context);
};

class DialogPaymentModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The order is closed: thank-you texts and the done icon.
    Q_PROPERTY(bool paid READ paid NOTIFY textsChanged)
    /// Upper-cased if default.
    Q_PROPERTY(QString titleText READ titleText NOTIFY textsChanged)
    /// Not upper-cased.
    Q_PROPERTY(QString messageText READ messageText NOTIFY textsChanged)
    /// The points line is shown (paid, a client, earning on, at least one point earned).
    Q_PROPERTY(bool pointsShown READ pointsShown NOTIFY textsChanged)
    Q_PROPERTY(QString pointsNumber READ pointsNumber NOTIFY textsChanged)
    Q_PROPERTY(QString pointsWord READ pointsWord NOTIFY textsChanged)

public:
    explicit DialogPaymentModel(QObject* parent = nullptr);

    bool paid() const { return m_texts.paid; }
    QString titleText() const { return m_texts.title; }
    QString messageText() const { return m_texts.message; }
    bool pointsShown() const { return m_texts.pointsShown; }
    QString pointsNumber() const { return m_texts.pointsNumber; }
    QString pointsWord() const { return m_texts.pointsWord; }

Q_SIGNALS:
    void textsChanged();

private:
    void show(const app::models::AppContext* context);

    PaymentTexts m_texts;
    shell::ContextFollower m_follower;
};

}  // namespace vitrel::ui::home
