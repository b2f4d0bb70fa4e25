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

class QObject;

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

    /// show() for content whose decisions live in a C++ model, handed to QML as its "model"
    /// property. The model stays alive until the card has faded out and is deleted after that,
    /// so the caller may still read it right after the dialog closed (through a QPointer: it
    /// may have gone with the navigator).
    static QCoro::Task<QVariant> showWithModel(QUrl content, QObject* model, QString routeName,
                                               bool isCancelable = true);
};

}  // namespace vitrel::ui::widgets
