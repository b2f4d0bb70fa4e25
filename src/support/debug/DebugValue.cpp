/*
 * Substring test behind the debug tree's searches, done on QString for Unicode case folding.
 */
#include "support/debug/DebugValue.h"

#include <QString>

namespace vitrel::support::debug {

bool DebugValue::containsIgnoringCase(std::string_view text, std::string_view search) {
    if (search.empty()) return true;
    // The length is passed because a string_view need not end in a null byte.
    const QString hay = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const QString needle = QString::fromUtf8(search.data(), qsizetype(search.size()));
    return hay.contains(needle, Qt::CaseInsensitive);
}

}  // namespace vitrel::support::debug
