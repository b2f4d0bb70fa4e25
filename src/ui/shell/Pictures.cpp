/*
 * Passes a picture URL from QML on to the image provider.
 */
#include "ui/shell/Pictures.h"

#include "ui/shell/PictureImageProvider.h"

namespace vitrel::ui::shell {

QString Pictures::source(const QString& url) {
    return PictureImageProvider::source(url);
}

}  // namespace vitrel::ui::shell
