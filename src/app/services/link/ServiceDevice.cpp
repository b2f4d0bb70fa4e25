#include "app/services/link/ServiceDevice.h"

#include <QCoro/QCoroSignal>
#include <exception>

#include "support/logging/Log.h"
#include "support/storage/ToolsStorage.h"

namespace vitrel::app::services {

using namespace support::logging;

namespace {
QCoro::Task<std::string> platformDeviceName() {
    co_return std::string();
}
}  // namespace

ServiceDevice::ServiceDevice(std::shared_ptr<support::storage::ToolsStorage> storage, Lookup lookup)
    : m_storage(std::move(storage)),
      m_lookup(lookup ? std::move(lookup) : Lookup(platformDeviceName)) {}

void ServiceDevice::init() {
    m_deviceName = m_storage->getStringNullable(kKeyDeviceName);
    logI("Вызван " + m_deviceName.value_or("null"));
}

QCoro::Task<std::string> ServiceDevice::getDeviceName() {
    // A copy: QCoro's return_value moves from a non-const lvalue, which would empty the held
    // name after the first call.
    if (m_deviceName) co_return std::string(*m_deviceName);
    if (m_lookupRunning) {
        co_await qCoro(this, &ServiceDevice::lookupFinished);
        co_return m_deviceName.value_or(std::string());
    }
    m_lookupRunning = true;
    try {
        m_deviceName = co_await m_lookup();
    } catch (const std::exception& e) {
        // Not kept: the next caller asks the platform again.
        logE("Device name lookup failed", std::string(e.what()));
    }
    m_lookupRunning = false;
    Q_EMIT lookupFinished();
    co_return m_deviceName.value_or(std::string());
}

}  // namespace vitrel::app::services
