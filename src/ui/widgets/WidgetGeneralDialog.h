#pragma once
// The modal frame every dialog is shown in (connect, settings PIN, status, alerts): a dimmed
// layer over the whole screen, a rounded card that scrolls when it does not fit, a close icon
// when the dialog may be closed. The content is a QML file; it closes the dialog by emitting
// `closeRequested(value)`.

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "ui/shell/ToolsNavigator.h"

namespace vitrel::ui::widgets {

class WidgetGeneralDialog {
public:
    /// Height in vertical design units kept free below the card.
    static constexpr double kBottomReserve = 84;

    /// The dialog route: the frame's QML file with the content and its properties.
    static shell::ToolsNavigator::Route route(const QUrl& content, const QVariantMap& properties,
                                              const QString& routeName, bool isCancelable = true);

    /// Shows the content in the frame on the registry's navigator and gives the value it was
    /// closed with: the content's value, true for a tap beside the card or on the close icon,
    /// nothing for the back action.
    static QCoro::Task<QVariant> show(QUrl content, QVariantMap properties, QString routeName,
                                      bool isCancelable = true);
};

}  // namespace vitrel::ui::widgets
