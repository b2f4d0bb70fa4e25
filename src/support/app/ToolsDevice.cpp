/*
 * Each call sets its own flag for good; nothing here clears it.
 */
#include "support/app/ToolsDevice.h"

namespace vitrel::support::app {

void ToolsDevice::lockScreenLandscape() {
    m_landscapeLocked = true;
}

void ToolsDevice::setStatusBarDark() {
    m_statusBarDark = true;
}

}  // namespace vitrel::support::app
