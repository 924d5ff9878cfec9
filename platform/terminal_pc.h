#pragma once
// The real PC: the screen and keyboard of the Unix terminal the program runs in (through
// ncursesw), files on the host through the drive folders of the environment.

#include <functional>
#include <stdexcept>

#include "platform/pc.h"

namespace platform {

// Thrown by the terminal's poll when SIGINT, SIGTERM or SIGHUP arrived; runOnTerminal catches it.
struct Terminated : std::runtime_error {
  explicit Terminated(int signalNumber)
      : std::runtime_error("terminated by a signal"), signal(signalNumber) {}
  int signal;
};

// Starts the terminal, runs the program on it and puts the terminal back on every way out.
// Returns the program's exit status (128 + the signal after a termination signal). Whatever the
// program leaves on the screen without clearing it stays readable in the terminal afterwards.
int runOnTerminal(const std::function<int(Pc&)>& program);

}  // namespace platform
