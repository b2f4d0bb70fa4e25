/*
 * Strips group and other permissions from whatever the process creates later.
 */
#include "platform/posix/PrivateFiles.h"

#include <sys/stat.h>

namespace vitrel::platform::posix {

void restrictNewFiles() {
    ::umask(S_IRWXG | S_IRWXO);
}

}  // namespace vitrel::platform::posix
