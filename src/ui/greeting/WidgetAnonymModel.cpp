/*
 * Holds the current AnonymCard for QML: the context follower calls show(), which rebuilds the card
 * and emits changed() only when it differs.
 */
#include "ui/greeting/WidgetAnonymModel.h"

#include <QColor>

#include "app/models/AppContext.h"

namespace vitrel::ui::greeting {

// m_card is declared before m_follower, so it already exists whenever the callback runs.
WidgetAnonymModel::WidgetAnonymModel(QObject* parent)
    : QObject(parent),
      m_follower([this](const app::models::AppContext* context) { show(context); }) {
    refresh();
}

void WidgetAnonymModel::show(const app::models::AppContext* context) {
    AnonymCard next = AnonymCard::of(context);
    if (next == m_card) return;
    m_card = std::move(next);
    Q_EMIT changed();
}

QString WidgetAnonymModel::styledInvitation(const QColor& digitColor,
                                            const QColor& textColor) const {
    // HexArgb keeps the alpha channel, which the default name format would drop.
    return styledRuns(m_card.invitationRuns, digitColor.name(QColor::HexArgb),
                      textColor.name(QColor::HexArgb));
}

}  // namespace vitrel::ui::greeting
