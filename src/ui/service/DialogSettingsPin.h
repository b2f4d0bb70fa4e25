#pragma once
// The settings PIN dialog that guards the service functions. Shown in the general dialog frame
// under the route name "settings_pin".

#include <QVariant>

#include <QCoro/QCoroTask>

namespace vitrel::ui::service {

class DialogSettingsPin {
public:
    /// Opens the dialog and gives the value it was closed with: "true" after the right PIN,
    /// something else when it was closed otherwise.
    static QCoro::Task<QVariant> show();
};

}  // namespace vitrel::ui::service
