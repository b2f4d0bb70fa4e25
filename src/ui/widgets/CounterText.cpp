/*
 * Rounds first, then groups the digits of the absolute value, so the minus sign can't upset the
 * count.
 */
#include "ui/widgets/CounterText.h"

#include <cmath>

namespace vitrel::ui::widgets {

QString CounterText::format(qreal value) {
    if (!std::isfinite(value)) return QStringLiteral("0");
    const double whole = std::round(value);  // half away from zero
    // Also catches negative zero: -0.4 gives "0", not "-0".
    if (whole == 0) return QStringLiteral("0");
    const QString digits = QString::number(std::fabs(whole), 'f', 0);
    QString out;
    if (whole < 0) out += QLatin1Char('-');
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // Counts digits still to come: "1234567" gets blanks at i = 1 and i = 4.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += QLatin1Char(' ');
        out += digits[i];
    }
    return out;
}

}  // namespace vitrel::ui::widgets
