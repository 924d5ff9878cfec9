#include "platform/cli/core_dump.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace platform {

void forbidCoreDumps() {
  // Both: a core pattern that pipes to a collector ignores the size limit, and a process that is
  // not dumpable is not dumped at all.
  const rlimit none{0, 0};
  (void)::setrlimit(RLIMIT_CORE, &none);
  (void)::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace platform
