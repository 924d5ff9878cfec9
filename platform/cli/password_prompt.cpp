#include "platform/cli/password_prompt.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string_view>

namespace platform {
namespace {

// The terminal's settings while echo is off, for a signal that ends the program meanwhile: the
// user's terminal must not be left without echo.
int ttyFd = -1;
termios savedTty;
struct sigaction savedInt, savedTerm, savedHup;

extern "C" void restoreTtyAndDie(int signal) {
  if (ttyFd >= 0) tcsetattr(ttyFd, TCSAFLUSH, &savedTty);
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

std::optional<std::string> askPasswordOnTerminal(std::string_view prompt) {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  termios quiet;
  if (tcgetattr(fd, &savedTty) != 0) {
    close(fd);
    return std::nullopt;
  }
  ttyFd = fd;
  struct sigaction restore {};
  restore.sa_handler = restoreTtyAndDie;
  sigemptyset(&restore.sa_mask);
  sigaction(SIGINT, &restore, &savedInt);
  sigaction(SIGTERM, &restore, &savedTerm);
  sigaction(SIGHUP, &restore, &savedHup);
  quiet = savedTty;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quiet.c_lflag |= ICANON;
  tcsetattr(fd, TCSAFLUSH, &quiet);

  writeAll(fd, prompt);
  std::string typed;
  bool ended = false;
  char ch = 0;
  while (read(fd, &ch, 1) == 1) {
    if (ch == '\n' || ch == '\r') {
      ended = true;
      break;
    }
    if (typed.size() < 256) typed += ch;
  }
  tcsetattr(fd, TCSAFLUSH, &savedTty);
  writeAll(fd, "\n");
  sigaction(SIGINT, &savedInt, nullptr);
  sigaction(SIGTERM, &savedTerm, nullptr);
  sigaction(SIGHUP, &savedHup, nullptr);
  ttyFd = -1;
  close(fd);
  if (!ended && typed.empty()) return std::nullopt;
  return typed;
}

}  // namespace platform
