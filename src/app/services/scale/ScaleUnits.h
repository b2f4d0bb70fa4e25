#pragma once
// Short forms for design units, through the registry's ServiceDisplayScale:
// w(24) is 24 horizontal units, h(24) 24 vertical units, f(14) a 14-unit font size.
// The service must be registered (registry::NotRegisteredError otherwise).

#include <QMarginsF>

namespace vitrel::app::services {

double w(double value);
double h(double value);
double f(double value);

/// Insets of `value` units: left and right horizontal, top and bottom vertical.
QMarginsF allDynamic(double value);

}  // namespace vitrel::app::services
