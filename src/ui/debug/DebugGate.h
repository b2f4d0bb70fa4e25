#pragma once
// The settings PIN in front of the debug icon's gestures: the icon sits on the guest's screen,
// and what it opens (the guest's data, the pairing reset, every log line) is for staff only.
// The rule of the service entry holds: an empty configured PIN lets staff through at once.

#include <QCoro/QCoroTask>

namespace vitrel::ui::debug {

class DebugGate {
public:
    /// True when staff may go on: no PIN is configured, or the PIN dialog was answered right.
    /// Without the terminal service to ask, nobody passes.
    static QCoro::Task<bool> pass();
};

}  // namespace vitrel::ui::debug
