#pragma once
// The status dialog: which POS terminal and restaurant the display is paired with, and the
// unlink flow behind its one button. Shown in the general dialog frame under the route name
// "status".

#include <QString>

#include <QCoro/QCoroTask>

namespace vitrel::ui::service {

class DialogStatus {
public:
    /// Opens the dialog and completes when it closes. Its button closes it and then runs the
    /// unlink flow.
    static QCoro::Task<> show();

    /// Asks for confirmation naming the restaurant; on "true", while the navigator still has a
    /// context, forgets the pairing, the connect reply and the current context, clears the
    /// stack to the home screen and opens the connect dialog that cannot be dismissed. The
    /// token, the own terminal id and the queue connection stay.
    static QCoro::Task<> unlink();

    /// connectSuccessMessage with the paired terminal's id and the restaurant name (empty
    /// without a pairing); while the link is down, followed by what is down and since when.
    static QString statusMessage();
    /// disconnectMessage with the restaurant name (empty without a pairing).
    static QString unlinkMessage();
};

}  // namespace vitrel::ui::service
