// No core file, whatever the limits inherited: the size limit alone would not stop a core
// pattern that pipes to a collector, which then gets the memory, passwords and all.

#include "platform/cli/core_dump.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(CoreDumps, AreForbiddenByTheLimitAndTheDumpableFlag) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As a shell with `ulimit -c unlimited` would start the program.
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    (void)setrlimit(RLIMIT_CORE, &unlimited);
    platform::forbidCoreDumps();
    rlimit limit{};
    getrlimit(RLIMIT_CORE, &limit);
    const int seen[3] = {static_cast<int>(limit.rlim_cur), static_cast<int>(limit.rlim_max),
                         prctl(PR_GET_DUMPABLE, 0, 0, 0, 0)};
    (void)!write(report[1], seen, sizeof seen);
    _exit(0);
  }
  close(report[1]);
  int seen[3] = {-1, -1, -1};
  ASSERT_EQ(read(report[0], seen, sizeof seen), static_cast<ssize_t>(sizeof seen));
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(seen[0], 0) << "the core size limit";
  EXPECT_EQ(seen[1], 0) << "the hard limit, which the program could raise again";
  EXPECT_EQ(seen[2], 0) << "dumpable: a piped core pattern still gets the memory";
}

}  // namespace
