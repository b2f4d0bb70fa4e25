#pragma once
// The way into the service functions from the order panel's settings icon: the PIN first when
// one is configured, then the connect dialog (cancelable) without a pairing, else the status
// dialog.

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

namespace vitrel::ui::service {

class ServiceEntry {
public:
    /// Runs the sequence. `panel` is the screen part that asked; when it is given and gone by
    /// the time the PIN is accepted, the sequence stops.
    static QCoro::Task<> open(QPointer<QObject> panel = {});
};

}  // namespace vitrel::ui::service
