#pragma once
// The queue messages the POS side sends to one display: a context-update task and a terminal
// configuration update, both addressed to the display's terminal id and the component
// "vitrel-app".

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "support/format/Json.h"

namespace vitrel::tools::possim {

/// "<display terminal id>-vitrel-app": the display's exchange and routing key.
QString displayExchange(const QString& displayTerminalId);

/// {"method": "create_task", "data": {"id", "terminal_id", "component_key",
/// "relative_expiration", "method": "gs_update_context", "payload": context, "created_at"}}.
support::format::Json contextTask(const QString& displayTerminalId,
                                  const support::format::Json& context, const QDateTime& createdAt);
/// {"method": "update_config", "data": {"terminal_id", "key", "data": configData}}.
support::format::Json configUpdate(const QString& displayTerminalId,
                                   const support::format::Json& configData);

}  // namespace vitrel::tools::possim
