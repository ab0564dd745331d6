#include "no_core_files.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace tv {

void NoCoreFiles() {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    // A limit of 0 does not hold where the machine pipes its dumps to a collector; a process
    // that is not dumpable is dumped by none (and cannot be read through /proc or attached to by
    // another process of the same user).
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace tv
