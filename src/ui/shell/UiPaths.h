#pragma once
// Where the files of the Vitrel.Ui module live in the resources.

#include <QString>
#include <QUrl>

namespace vitrel::ui::shell {

/// The resource URL of a file of the module, given by its path inside src/ui
/// ("widgets/WidgetAlert.qml").
QUrl uiUrl(const QString& relativePath);

/// Whether the module holds that file.
bool uiFileExists(const QString& relativePath);

}  // namespace vitrel::ui::shell
