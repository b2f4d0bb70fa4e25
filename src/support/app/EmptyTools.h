#pragma once
// Tools the registry carries for completeness; the display calls no operation of them.

namespace vitrel::support::app {

/// Delay helper; unused.
class ToolsDelay {};
/// Date helper; unused.
class ToolsDate {};
/// Store version checker; unused.
class ToolsVersionChecker {};
/// Platform information; a new instance per lookup.
class WrapperPlatform {};
/// Package information; a new instance per lookup.
class WrapperPackageInfo {};

}  // namespace vitrel::support::app
