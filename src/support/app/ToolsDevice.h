#pragma once
// Window-orientation and system-overlay calls made once at start-up. Desktop Linux has neither
// orientations nor a status bar, so both only record that they ran; the Windows build locks the
// display's auto-rotation to the two landscape orientations.

namespace vitrel::support::app {

class ToolsDevice {
public:
    void lockScreenLandscape();
    void setStatusBarDark();

    bool landscapeLocked() const { return m_landscapeLocked; }
    bool statusBarDark() const { return m_statusBarDark; }

private:
    bool m_landscapeLocked = false;
    bool m_statusBarDark = false;
};

}  // namespace vitrel::support::app
