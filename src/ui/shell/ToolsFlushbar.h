#pragma once
// Short toasts at the top of the screen: information in the brand's green, errors in red. One
// toast at a time; a new one replaces the shown one. A toast stays 7 seconds unless tapped.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>

#include "support/rest/Toaster.h"

class QQmlEngine;
class QJSEngine;
class QTimer;

namespace vitrel::ui::shell {

class ToolsFlushbar : public QObject, public support::rest::Toaster {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// A toast is on screen.
    Q_PROPERTY(bool shown READ isShown NOTIFY toastChanged)
    /// The shown toast's text.
    Q_PROPERTY(QString text READ text NOTIFY toastChanged)
    /// The shown toast's background.
    Q_PROPERTY(QColor color READ color NOTIFY toastChanged)

public:
    /// Gives a toast colour as ARGB when a toast is shown (start-up may change it).
    using ColorSource = std::function<std::uint32_t()>;

    static constexpr std::chrono::milliseconds kDisplayTime{7000};

    ToolsFlushbar(ColorSource messageColor, ColorSource errorColor, QObject* parent = nullptr);
    ~ToolsFlushbar() override;

    /// The registry's instance, owned by C++.
    static ToolsFlushbar* create(QQmlEngine*, QJSEngine*);

    // Toaster
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;

    /// A toast with that background.
    Q_INVOKABLE void show(const QString& text, const QColor& color);
    /// Closes the shown toast (a tap on it).
    Q_INVOKABLE void dismiss();

    bool isShown() const { return m_shown; }
    QString text() const { return m_text; }
    QColor color() const { return m_color; }

Q_SIGNALS:
    void toastChanged();

private:
    ColorSource m_messageColor;
    ColorSource m_errorColor;
    QTimer* m_timer;
    bool m_shown = false;
    QString m_text;
    QColor m_color;
};

}  // namespace vitrel::ui::shell
