/*
 * Builds the message bodies as plain JSON values and keeps no state: the caller dumps the result
 * to text and publishes it on the exchange that displayExchange names. One component constant
 * feeds that name and both bodies, so the address and the content agree.
 */
#include "pos-sim/PosMessages.h"

#include "pos-sim/SimUtil.h"

namespace vitrel::tools::possim {

using support::format::Json;

namespace {
constexpr const char* kComponent = "vitrel-app";
constexpr int kTaskExpirationSeconds = 60;
}  // namespace

QString displayExchange(const QString& displayTerminalId) {
    return displayTerminalId + QLatin1Char('-') + QLatin1String(kComponent);
}

Json contextTask(const QString& displayTerminalId, const Json& context,
                 const QDateTime& createdAt) {
    // "method" appears on two levels: the outer one names the queue operation, the inner one the
    // action of the task.
    return Json{{"method", "create_task"},
                {"data",
                 {{"id", newUuid().toStdString()},
                  {"terminal_id", displayTerminalId.toStdString()},
                  {"component_key", kComponent},
                  {"relative_expiration", kTaskExpirationSeconds},
                  {"method", "gs_update_context"},
                  {"payload", context},
                  {"created_at", isoTime(createdAt)}}}};
}

Json configUpdate(const QString& displayTerminalId, const Json& configData) {
    return Json{{"method", "update_config"},
                {"data",
                 {{"terminal_id", displayTerminalId.toStdString()},
                  {"key", kComponent},
                  {"data", configData}}}};
}

}  // namespace vitrel::tools::possim
