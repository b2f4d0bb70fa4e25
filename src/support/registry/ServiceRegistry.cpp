/*
 * Creates the process-wide registry on first use; C++ makes that initialisation thread-safe.
 */
#include "support/registry/ServiceRegistry.h"

namespace vitrel::support::registry {

ServiceRegistry& ServiceRegistry::instance() {
    static ServiceRegistry registry;
    return registry;
}

}  // namespace vitrel::support::registry
