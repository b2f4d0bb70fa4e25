/*
 * Turns plain text into markup, escaping each piece on its own and wrapping the matches in a red
 * span.
 */
#include "ui/debug/DebugText.h"

namespace vitrel::ui::debug {

namespace {

QString escaped(const QString& text) {
    // Escaping comes first; done last, it would show the inserted line breaks and blanks as
    // literal markup.
    QString out = text.toHtmlEscaped();
    out.replace('\n', QLatin1String("<br>"));
    // Rich text folds runs of blanks; the tree's titles ("name  [ 2 ]") keep theirs.
    out.replace(QLatin1String("  "), QLatin1String("&nbsp; "));
    return out;
}

}  // namespace

QString highlighted(const QString& text, const QString& search, bool bold) {
    // An empty search would be found at every position with length 0, and the loop below would
    // never advance.
    if (search.isEmpty()) return escaped(text);
    const QString open = bold ? QStringLiteral("<b><span style=\"background-color:#ff0000\">")
                              : QStringLiteral("<span style=\"background-color:#ff0000\">");
    const QString close = bold ? QStringLiteral("</span></b>") : QStringLiteral("</span>");
    QString out;
    qsizetype at = 0;
    for (;;) {
        // The search runs on the raw text, so "amp" cannot match inside an escaped ampersand.
        const qsizetype found = text.indexOf(search, at, Qt::CaseInsensitive);
        if (found < 0) break;
        out += escaped(text.mid(at, found - at)) + open + escaped(text.mid(found, search.size())) +
               close;
        at = found + search.size();
    }
    return out + escaped(text.mid(at));
}

}  // namespace vitrel::ui::debug
