#pragma once
// The request pipeline's default alerts, shown as WidgetAlert on the main navigator.

#include "support/rest/AlertPresenter.h"

namespace vitrel::ui::shell {

class QmlAlertPresenter : public support::rest::AlertPresenter {
public:
    /// The registry's navigator is registered and shows a screen.
    bool hasContext() const override;
    /// A cancelable alert; nobody waits for it to close.
    void showAlert(const support::rest::AlertRequest& alert) override;
};

}  // namespace vitrel::ui::shell
