#include "ui/service/DialogTexts.h"

#include <typeinfo>

#include "app/branding/text/TranslationLookup.h"
#include "support/rest/FailureReporter.h"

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
        from = at + value.size();
    }
    return result.trimmed();
}

bool isConfirmed(const QVariant& closeValue) {
    return closeValue.typeId() == QMetaType::QString && closeValue.toString() == QLatin1String("true");
}

std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

void report(const std::exception_ptr& error) {
    auto reporter = support::rest::failureReporter();
    if (!reporter) return;
    support::rest::ErrorReport report;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        report.type = typeid(e).name();
        report.message = e.what();
    } catch (...) {
        report.type = "unknown";
        report.message = "non-standard exception";
    }
    reporter->reportError(report);
}

}  // namespace vitrel::ui::service
