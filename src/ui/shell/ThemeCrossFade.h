#pragma once
// The theme change animation of the application root: when the design or its colour theme
// changes, the window's picture from just before the change lies over the redrawn window and
// fades out over 200 ms, so every screen's colours cross-fade without each screen animating
// them. It takes no input and is gone when the fade ends.

#include <QPropertyAnimation>

#include "ui/shell/ThemeSnapshot.h"

namespace vitrel::ui::shell {

// The base is named in full: the QML type registration does not resolve it otherwise.
class ThemeCrossFade : public vitrel::ui::shell::ThemeSnapshot {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ThemeCrossFade(QQuickItem* parent = nullptr);

private:
    QPropertyAnimation m_fade;

    void designAboutToChange();
};

}  // namespace vitrel::ui::shell
