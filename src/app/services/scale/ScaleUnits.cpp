/*
 * Converts design units to logical pixels by asking the registered ServiceDisplayScale anew on
 * each call, so no factor is kept here and sizes computed after a window change use the new ones.
 */
#include "app/services/scale/ScaleUnits.h"

#include "app/services/scale/ServiceDisplayScale.h"
#include "support/registry/ServiceRegistry.h"

namespace vitrel::app::services {

namespace {
ServiceDisplayScale& scale() {
    return support::registry::ServiceRegistry::instance().ref<ServiceDisplayScale>();
}
}  // namespace

double w(double value) {
    return scale().scaleW(value);
}
double h(double value) {
    return scale().scaleH(value);
}
double f(double value) {
    return scale().scaleF(value);
}

QMarginsF allDynamic(double value) {
    const double horizontal = w(value);
    const double vertical = h(value);
    return QMarginsF(horizontal, vertical, horizontal, vertical);
}

}  // namespace vitrel::app::services
