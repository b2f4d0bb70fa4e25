#pragma once
// The display stands in landscape beside the till: on tablets that rotate their screen, the
// automatic rotation is limited to the two landscape orientations.

namespace vitrel::platform::windows {

/// Limits automatic screen rotation to landscape and flipped landscape. Returns false when the
/// system refuses (older systems, or a screen that cannot rotate); the display then keeps the
/// system's rules.
bool lockLandscapeOrientation();

}  // namespace vitrel::platform::windows
