#pragma once
// The network addresses the QML engine may load by itself. Pictures from the context go through
// the picture provider; the engine's own network access is left for the brand pictures our
// view-models point it at (placeholders on the debug configuration's host). Each such address
// is allowed here by the code that hands it to QML; the engine's network manager refuses every
// other request, so text or an element that names an address of its own opens no side door.
//
// Allowed on the UI thread, asked from the engine's loader threads: the set is replaced whole
// and read through an atomic pointer.

#include <QUrl>

namespace vitrel::ui::shell {

class EngineAddresses {
public:
    /// Allows the engine to load this address (an http or https one; others are refused by
    /// the manager anyway) and gives it back, for `return EngineAddresses::allow(url);`.
    static QUrl allow(const QUrl& address);
    /// Whether the engine may load the address: one allowed before, compared without its
    /// fragment.
    static bool allows(const QUrl& address);
    /// Forgets every allowed address (tests).
    static void clear();
};

}  // namespace vitrel::ui::shell
