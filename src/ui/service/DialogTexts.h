#pragma once
// Texts of the staff dialogs: translation keys filled with names and numbers.

#include <QString>
#include <QStringList>
#include <QVariant>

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

}  // namespace vitrel::ui::service
