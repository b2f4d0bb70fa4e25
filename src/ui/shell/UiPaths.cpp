/*
 * Puts one resource root before relative paths: as "qrc:/qt/qml/..." for URLs, as ":/qt/qml/..."
 * for QFile.
 */
#include "ui/shell/UiPaths.h"

#include <QFile>

namespace vitrel::ui::shell {

namespace {
const QString kRoot = QStringLiteral(":/qt/qml/Vitrel/Ui/");
}

QUrl uiUrl(const QString& relativePath) {
    return QUrl(QStringLiteral("qrc") + kRoot + relativePath);
}

bool uiFileExists(const QString& relativePath) {
    return QFile::exists(kRoot + relativePath);
}

}  // namespace vitrel::ui::shell
