#include "platform/cli/password_prompt.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string_view>

#include "platform/posix/descriptor.h"
#include "platform/posix/signals.h"

namespace platform {
namespace {

// The terminal's settings while echo is off, for the handlers: whatever signal comes, the user's
// terminal must not be left without echo.
int ttyFd = -1;
termios shellModes;
termios quietModes;
// Made at the first question, not at every start of the program; a handler reaches it only once
// it has been made, as the handlers are installed through it.
posix::SignalHandlers& handlers() {
  static posix::SignalHandlers installed;
  return installed;
}

extern "C" void restoreTtyAndEnd(int signal) {
  if (ttyFd >= 0) tcsetattr(ttyFd, TCSANOW, &shellModes);
  handlers().resend(signal);
}

// Ctrl+Z: the shell gets its terminal with echo while the program is stopped; on fg the echo is
// off again, and the question goes on.
extern "C" void restoreTtyAndStop(int) {
  const int savedErrno = errno;
  if (ttyFd >= 0) tcsetattr(ttyFd, TCSANOW, &shellModes);
  posix::stopAsTheDefaultWould();
  if (ttyFd >= 0) tcsetattr(ttyFd, TCSANOW, &quietModes);
  errno = savedErrno;
}

}  // namespace

std::optional<std::string> askPasswordOnTerminal(std::string_view prompt) {
  posix::Descriptor tty(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!tty.open() || tcgetattr(tty.get(), &shellModes) != 0) return std::nullopt;
  quietModes = shellModes;
  quietModes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quietModes.c_lflag |= ICANON;
  ttyFd = tty.get();
  handlers().install(posix::kEndingSignals, restoreTtyAndEnd);
  handlers().install(posix::kCrashSignals, restoreTtyAndEnd);
  // SA_RESTART: the read goes on after a stop.
  handlers().install(SIGTSTP, restoreTtyAndStop, SA_RESTART);
  tcsetattr(tty.get(), TCSAFLUSH, &quietModes);

  posix::writeAll(tty.get(), prompt);
  std::string typed;
  bool ended = false;
  char ch = 0;
  for (;;) {
    const ssize_t n = read(tty.get(), &ch, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1) break;
    if (ch == '\n' || ch == '\r') {
      ended = true;
      break;
    }
    if (typed.size() < 256) typed += ch;
  }
  tcsetattr(tty.get(), TCSAFLUSH, &shellModes);
  posix::writeAll(tty.get(), "\n");
  handlers().restore();
  ttyFd = -1;
  if (!ended && typed.empty()) return std::nullopt;
  return typed;
}

}  // namespace platform
