/*
 * Counts down the reconnections; taking the last unit already returns false.
 */
#include "app/services/amqp/ReconnectBudget.h"

namespace vitrel::app::services {

bool ReconnectBudget::spend() {
    if (m_left == kUnlimited) return true;
    if (m_left == 0) return false;
    --m_left;
    return m_left != 0;
}

}  // namespace vitrel::app::services
