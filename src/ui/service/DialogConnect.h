#pragma once
// The connect dialog: staff type the connection code that pairs the display with a POS
// terminal. Shown in the general dialog frame under the route name "connect".

#include <QVariant>

#include <QCoro/QCoroTask>

namespace vitrel::ui::service {

class DialogConnect {
public:
    /// Opens the dialog; a dialog that is not cancelable can only be left by pairing.
    static QCoro::Task<> show(bool isCancelable);
};

}  // namespace vitrel::ui::service
