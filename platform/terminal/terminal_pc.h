#pragma once
// The real PC: the screen and keyboard of the Unix terminal the program runs in (through
// ncursesw), files on the host through the drive folders of the environment.

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/pc/pc.h"

namespace platform {

// Thrown by the terminal's poll when a signal whose default ends the process arrived (SIGINT,
// SIGTERM, SIGHUP, SIGUSR1, ...); runOnTerminal catches it.
struct Terminated : std::runtime_error {
  explicit Terminated(int signalNumber)
      : std::runtime_error("terminated by a signal"), signal(signalNumber) {}
  int signal;
};

// Starts the terminal, runs the program on it and puts the terminal back on every way out.
// Returns the program's exit status (128 + the signal after a termination signal). Whatever the
// program leaves on the screen without clearing it stays readable in the terminal afterwards; a
// screen it cleared is cleared on the terminal too, as is the screen after a termination signal.
// The one line left after a signal ("name: interrupted (SIGINT)") ends with "; " and what
// `signalNote` then says, when it says anything.
int runOnTerminal(const std::function<int(Pc&)>& program,
                  const std::function<std::string()>& signalNote = {});

}  // namespace platform
