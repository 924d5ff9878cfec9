#pragma once
// The signals a program with a terminal in its care must catch, and one way to catch a set of
// them and put back what was there before.

#include <signal.h>

#include <span>

namespace platform::posix {

// Every signal whose default action ends the process and that a program can end on tidily, as
// on SIGTERM: SIGINT, SIGTERM, SIGHUP and the others nobody should send to a program that has
// not asked for them (a stray `kill -USR1`, a file size limit reached, a closed pipe).
inline constexpr int kEndingSignals[] = {SIGINT,    SIGTERM, SIGHUP,  SIGUSR1,  SIGUSR2, SIGALRM,
                                         SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,   SIGXFSZ, SIGXCPU,
                                         SIGPIPE,   SIGSYS,  SIGTRAP, SIGSTKFLT};

// A crash, or SIGQUIT: nothing may run but putting the terminal back, and the signal then ends
// the process as its default would.
inline constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

// Catches signals with a handler and, when told or destroyed, puts back each action it replaced.
// The handler may call `putBack` (it is async-signal-safe) to end the process as it would have
// ended without this.
class SignalHandlers {
 public:
  SignalHandlers() = default;
  ~SignalHandlers() { restore(); }
  SignalHandlers(const SignalHandlers&) = delete;
  SignalHandlers& operator=(const SignalHandlers&) = delete;

  // `flags`: sigaction's, SA_RESTART for a signal that must not interrupt a system call.
  void install(std::span<const int> signals, void (*handler)(int), int flags = 0);
  void install(int signal, void (*handler)(int), int flags = 0) {
    install(std::span<const int>(&signal, 1), handler, flags);
  }
  // Puts back every action replaced here.
  void restore();
  // Puts back the action `signal` had before install. Async-signal-safe.
  void putBack(int signal) const;
  // From a handler: puts back the action this replaced and sends the signal again, which
  // acts as soon as the handler returns. Async-signal-safe.
  void resend(int signal) const;

 private:
  struct sigaction previous_[NSIG] = {};
  bool replaced_[NSIG] = {};
};

// The stop SIGTSTP would have made had nothing caught it: the process stops here until SIGCONT
// and then returns, with SIGTSTP caught as before. Where there is no job control (an orphaned
// process group: a program started by tmux or ssh straight away) the kernel drops the stop and
// this returns at once. Async-signal-safe.
void stopAsTheDefaultWould();

}  // namespace platform::posix
