#pragma once
// Rich text of the debug viewers: plain text escaped for a QML Text in StyledText, with every
// occurrence of the search text (ignoring case) on a red background.

#include <QString>

namespace vitrel::ui::debug {

/// The text with each case-insensitive occurrence of `search` marked; `bold` marks them bold
/// too. An empty search marks nothing.
QString highlighted(const QString& text, const QString& search, bool bold = false);

}  // namespace vitrel::ui::debug
