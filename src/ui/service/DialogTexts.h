#pragma once
// Texts of the staff dialogs: translation keys filled with names and numbers, and the errors
// of their flows turned into log lines and reports.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <string>

#include "app/branding/text/AppTranslates.h"

namespace vitrel::ui::service {

/// The key's text (brand override, table, or built-in default).
QString translated(app::branding::AppTranslates key);

/// Fills the "%s" places of the text left to right with the values, each search starting after
/// the previous insertion (a value holding "%s" is never filled again); places without a value
/// stay. The result is trimmed.
QString fillPlaces(const QString& text, const QStringList& values);

/// Whether a dialog was closed with the confirming text "true" (and not with the value true of
/// a tap beside the card).
bool isConfirmed(const QVariant& closeValue);

/// The exception's message ("unknown error" for a non-standard one).
std::string describe(const std::exception_ptr& error);

/// Hands the error to the error-reporting service when one is registered.
void report(const std::exception_ptr& error);

}  // namespace vitrel::ui::service
