/*
 * Looks up the staff dialogs' texts, fills in their values and reads their closing answers.
 */
#include "ui/service/DialogTexts.h"

#include "app/branding/text/TranslationLookup.h"

namespace vitrel::ui::service {

QString translated(app::branding::AppTranslates key) {
    return QString::fromStdString(app::branding::toString(key));
}

QString fillPlaces(const QString& text, const QStringList& values) {
    static const QString place = QStringLiteral("%s");
    QString result = text;
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = result.indexOf(place, from);
        if (at < 0) break;
        result.replace(at, place.size(), value);
        // With "%s / %s" and the values "A%s" and "B", the search resumes at 3, behind the
        // inserted "%s", and the result is "A%s / B".
        from = at + value.size();
    }
    return result.trimmed();
}

// The type is tested too, because a bool true also converts to the text "true".
bool isConfirmed(const QVariant& closeValue) {
    return closeValue.typeId() == QMetaType::QString &&
           closeValue.toString() == QLatin1String("true");
}

}  // namespace vitrel::ui::service
