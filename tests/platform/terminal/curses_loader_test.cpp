#include "platform/terminal/curses_loader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/pc/pc.h"

namespace platform::curses {
namespace {

// A library that is not there, and one that is but lacks what the terminal calls.
struct Case {
  const char* soname;
  const char* reason;  // what the loader says, within the message
};
const Case kCases[] = {
    {"libkorva-no-such-curses.so.6",
     "libkorva-no-such-curses.so.6: cannot open shared object file"},
    {"libc.so.6", "undefined symbol: newterm"},
};

TEST(CursesLoader, AFailedLoadNamesTheLibraryAndTheReasonAndKeepsTheTableInUse) {
  ASSERT_EQ(open(kLibraryName), std::nullopt);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.soname);
    std::optional<std::string> failure = open(c.soname);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->starts_with("cannot load " + std::string(c.soname) + " (")) << *failure;
    EXPECT_NE(failure->find(c.reason), std::string::npos) << *failure;
    EXPECT_EQ(open(kLibraryName), std::nullopt);
  }
}

// On a pseudo-terminal, in a child process: the start fails with the terminal's status and one
// line on standard error, the program never runs, and the terminal is left as it was (its modes,
// and not a byte sent to it).
TEST(CursesLoader, TheTerminalDoesNotStartWithoutItsLibrary) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.soname);
    int terminal = -1;
    int device = -1;
    ASSERT_EQ(::openpty(&terminal, &device, nullptr, nullptr, nullptr), 0);
    int errors[2];
    ASSERT_EQ(::pipe(errors), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::dup2(device, STDIN_FILENO);
      ::dup2(device, STDOUT_FILENO);
      ::dup2(errors[1], STDERR_FILENO);
      struct termios before {};
      struct termios after {};
      ::tcgetattr(STDIN_FILENO, &before);
      int status = runOnTerminalWith(c.soname, [](Pc&) { return 99; }, {});
      ::tcgetattr(STDIN_FILENO, &after);
      ::_exit(std::memcmp(&before, &after, sizeof before) == 0 ? status : 98);
    }
    ::close(errors[1]);
    ::close(device);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(errors[0], buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      said.append(buffer, static_cast<size_t>(n));
    }
    ::close(errors[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::string expected = std::string(program_invocation_short_name) +
                           ": cannot use the terminal: cannot load " + c.soname + " (";
    EXPECT_TRUE(said.starts_with(expected)) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    EXPECT_TRUE(said.ends_with(")\n")) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    ::fcntl(terminal, F_SETFL, O_NONBLOCK);
    EXPECT_LE(::read(terminal, buffer, sizeof buffer), 0) << "bytes were sent to the terminal";
    ::close(terminal);
  }
}

}  // namespace
}  // namespace platform::curses
