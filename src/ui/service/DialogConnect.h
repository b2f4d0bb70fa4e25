#pragma once
// The connect dialog: staff type the connection code that pairs the display with a POS
// terminal. Shown in the general dialog frame under the route name "connect".

#include <QVariant>

#include <QCoro/QCoroTask>

namespace vitrel::ui::service {

class DialogConnect {
public:
    /// Opens the dialog on the registry's navigator and completes when it closes. A dialog that
    /// is not cancelable can only be left by pairing (the flow clears the stack).
    static QCoro::Task<> show(bool isCancelable);
};

}  // namespace vitrel::ui::service
