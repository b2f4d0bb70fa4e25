/*
 * Counts width reports up to an expected number, then publishes the widest one and ignores reports
 * until restart() begins another count. restart() must come first, since a new object expects 0
 * reports.
 */
#include "ui/order/WidgetOrderItemPriceWidthController.h"

#include <cmath>

#include "support/logging/Log.h"

namespace vitrel::ui::order {

namespace {

// A width as the log has always written it: "84.5", "70.0"; null for 0.
std::string widthText(qreal width) {
    if (width == 0) return "null";
    QString text = QString::number(width, 'g', 15);
    if (!text.contains('.') && !text.contains('e')) text += ".0";
    return text.toStdString();
}

}  // namespace

void WidgetOrderItemPriceWidthController::checkWidth(qreal width) {
    if (m_complete) return;
    ++m_reported;
    if (width > m_maxWidth) m_maxWidth = width;
    // The count is already at least 1 here, so a pass restarted with 0 expected reports never
    // completes and the column keeps its earlier width.
    if (m_reported != m_expected) return;
    m_complete = true;
    support::logging::logI("Orders fullCreated maxWidth[" + widthText(m_maxWidth) + "]");
    Q_EMIT completeChanged();
    if (m_maxWidth != m_columnWidth) {
        m_columnWidth = m_maxWidth;
        Q_EMIT columnWidthChanged();
    }
}

void WidgetOrderItemPriceWidthController::restart(int expected) {
    const bool wasComplete = m_complete;
    m_maxWidth = 0;
    m_reported = 0;
    m_complete = false;
    m_expected = expected;
    ++m_pass;
    // Emitted only after every field is reset, so handlers see the new pass.
    if (wasComplete) Q_EMIT completeChanged();
    Q_EMIT passChanged();
}

}  // namespace vitrel::ui::order
