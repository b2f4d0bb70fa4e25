/*
 * Adapts a debug payload to QML by converting its texts on each call; the payload is fixed at
 * construction, which is what lets the properties be CONSTANT.
 */
#include "ui/debug/DebugPayloadHandle.h"

namespace vitrel::ui::debug {

DebugPayloadHandle::DebugPayloadHandle(support::debug::DebugPayload payload, QObject* parent)
    : QObject(parent), m_payload(std::move(payload)) {}

QString DebugPayloadHandle::title() const {
    return QString::fromStdString(m_payload.title());
}

QString DebugPayloadHandle::text() const {
    return QString::fromStdString(m_payload.toFilteredText(""));
}

QString DebugPayloadHandle::filteredText(const QString& search) const {
    return QString::fromStdString(m_payload.toFilteredText(search.toStdString()));
}

}  // namespace vitrel::ui::debug
