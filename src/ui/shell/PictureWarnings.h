#pragma once
// The framework's words for a picture that did not load: an expected event (a missing or
// broken picture the screens leave out), logged as a warning and never reported as an error.

#include <QRegularExpression>
#include <QString>

namespace vitrel::ui::shell {

/// "QML Image: …" (any image element), and the picture loader's own texts ("Cannot open: …",
/// "Error transferring …", "Error decoding: …", "Failed to get image from provider: …") that
/// rich text with a picture also gives.
inline bool isPictureLoadWarning(const QString& text) {
    static const QRegularExpression pictureFailure(QStringLiteral(
        "QML \\w*Image: |(^|: )(Cannot open: |Error transferring |Error decoding: |"
        "Error downloading |Failed to get image from provider: |Invalid image provider: |"
        "Invalid image data: )"));
    return pictureFailure.match(text).hasMatch();
}

}  // namespace vitrel::ui::shell
