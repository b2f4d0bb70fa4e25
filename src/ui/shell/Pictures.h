#pragma once
// Network pictures of the context (dish, promotion, greeting and carousel pictures) go through
// the picture provider: one download and disk cache shared with the dish colours.
//     Image { source: Pictures.source(url) }

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace vitrel::ui::shell {

class Pictures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// The provider's address for a picture URL: "image://picture/<number>", empty for an empty
    /// URL. The number stands for the URL, so the engine's own messages about a picture never
    /// carry the address or a signed query.
    Q_INVOKABLE static QString source(const QString& url);
};

}  // namespace vitrel::ui::shell
