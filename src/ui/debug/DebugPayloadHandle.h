#pragma once
// A screen's debug payload handed to QML (the payload viewer reads it).

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <memory>

#include "support/debug/DebugPayload.h"

namespace vitrel::ui::debug {

class DebugPayloadHandle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("payloads come from the screens")
    /// The payload's title (the screen's type name).
    Q_PROPERTY(QString title READ title CONSTANT)
    /// The payload as the export text: per item a "title:" line and a line per value.
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    explicit DebugPayloadHandle(support::debug::DebugPayload payload, QObject* parent = nullptr);

    QString title() const;
    /// The export text for a search text (matching ignores case).
    Q_INVOKABLE QString filteredText(const QString& search) const;
    QString text() const;
    const support::debug::DebugPayload& payload() const { return m_payload; }

private:
    support::debug::DebugPayload m_payload;
};

}  // namespace vitrel::ui::debug
