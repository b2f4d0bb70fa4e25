#pragma once
// The process's start-up: registry set-up and the fixed order in which services are initialised
// before the first frame.

#include <QCoro/QCoroTask>
#include <QUrl>
#include <QtGlobal>
#include <cstdint>
#include <memory>

namespace vitrel::app {

namespace config {
class Config;
}
}  // namespace vitrel::app

namespace vitrel::ui::shell {
class ToolsNavigator;
}

namespace vitrel::app {

/// Support-library colours and the opening of the preferences store.
struct AppSupport {
    /// Background of information toasts (ARGB); start-up sets it to the brand green.
    static inline std::uint32_t color_flushbar_message = 0xFF3CB670;
    /// Background of error toasts (ARGB).
    static inline std::uint32_t color_flushbar_error = 0xFFE74C3C;

    /// Opens the preferences store.
    static QCoro::Task<> init();
};

class App {
public:
    /// The whole start-up: init, then the error-reporting client and the UI. When init fails,
    /// the failure is logged and a window says that the display did not start; the process
    /// stays up.
    static QCoro::Task<> start(std::shared_ptr<config::Config> config);
    /// Everything before the error-reporting client and the UI, in its fixed order.
    static QCoro::Task<> init(std::shared_ptr<config::Config> config);

    /// The main navigator: how non-UI code reaches the screens.
    static std::shared_ptr<ui::shell::ToolsNavigator> navigatorKey();
    /// Mounts the application root (window, navigator with the home screen, toasts, progress
    /// overlay). False when the window could not be created.
    static bool instanceApp();
    /// The content of the progress overlay in this application's design.
    static QUrl buildProgressDialog();

    /// Start-up steps 4 and 5, once per process: errors the UI framework reports and uncaught
    /// exceptions are logged as "Unhandled error: ..." and reported once the error-reporting
    /// client is in place; the previous message handler still prints the framework's messages.
    static void installErrorHooks();
    /// The framework messages the hook treats as errors: critical and fatal messages, and
    /// warnings of QML and JavaScript code.
    static bool isFrameworkError(QtMsgType type, const QMessageLogContext& context);
    /// A warning that a picture did not load ("Cannot open: …", "Error transferring …",
    /// "Error decoding: …", "Failed to get image from provider: …"): an expected event (a
    /// missing or broken picture the screens leave out), logged as a warning and never reported.
    static bool isPictureLoadWarning(QtMsgType type, const QString& text);
};

/// Registers the support library's tools and the logger (file output off).
QCoro::Task<> setupSupportDI(std::shared_ptr<const config::Config> config);
/// setupSupportDI, then the application's services, all lazily created.
QCoro::Task<> setupDI(std::shared_ptr<const config::Config> config);

}  // namespace vitrel::app
