#include "no_core_files.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tv {
namespace {

// Both ways a dump is made are closed: the core size (a file the kernel writes) and the
// dumpability (which a collector the machine pipes dumps to also goes by). Tried in a child, so
// that the test program itself stays as it was.
TEST(NoCoreFiles, TheProcessHasNoCoreSizeAndIsNotDumpable) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit core{};
        getrlimit(RLIMIT_CORE, &core);
        core.rlim_cur = core.rlim_max;
        setrlimit(RLIMIT_CORE, &core);
        NoCoreFiles();
        int fault = 0;
        if (getrlimit(RLIMIT_CORE, &core) != 0 || core.rlim_cur != 0 || core.rlim_max != 0)
            fault |= 1;
        if (prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0) fault |= 2;
        ::_exit(fault);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "a core size is left";
    EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the process can still be dumped";
}

}  // namespace
}  // namespace tv
