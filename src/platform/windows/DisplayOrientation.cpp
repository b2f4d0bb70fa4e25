/*
 * Asks Windows to confine automatic rotation to both landscape positions and turns its BOOL answer
 * into a bool.
 */
#include "platform/windows/DisplayOrientation.h"

#include <windows.h>

namespace vitrel::platform::windows {

bool lockLandscapeOrientation() {
    return SetDisplayAutoRotationPreferences(static_cast<ORIENTATION_PREFERENCE>(
               ORIENTATION_PREFERENCE_LANDSCAPE | ORIENTATION_PREFERENCE_LANDSCAPE_FLIPPED)) !=
           FALSE;
}

}  // namespace vitrel::platform::windows
