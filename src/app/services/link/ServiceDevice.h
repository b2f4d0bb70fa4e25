#pragma once
// The device name the display reports when it connects and subscribes.

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

namespace vitrel::support::storage {
class ToolsStorage;
}

namespace vitrel::app::services {

class ServiceDevice : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kKeyDeviceName = "ServiceDevice.keyDeviceName";

    /// The operating system's answer for the device name.
    using Lookup = std::function<QCoro::Task<std::string>()>;

    /// `storage` holds the name staff may have set; without a lookup the platform's is used (the
    /// desktop platforms report no name).
    explicit ServiceDevice(std::shared_ptr<support::storage::ToolsStorage> storage,
                           Lookup lookup = {});

    /// Reads the stored name (read only: the display never writes it).
    void init();

    /// The held name, or the one the platform lookup gives (then kept). Callers arriving while a
    /// lookup runs share it. Gives empty text when nothing is known, never fails.
    QCoro::Task<std::string> getDeviceName();

    const std::optional<std::string>& deviceName() const { return m_deviceName; }

Q_SIGNALS:
    void lookupFinished();

private:
    std::shared_ptr<support::storage::ToolsStorage> m_storage;
    Lookup m_lookup;
    std::optional<std::string> m_deviceName;
    bool m_lookupRunning = false;
};

}  // namespace vitrel::app::services
