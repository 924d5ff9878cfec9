/*
 * Swaps signal actions in and out: install saves what it replaces by signal number, and restore
 * and putBack return it from there. stopAsTheDefaultWould makes its own brief swap for SIGTSTP and
 * shares no state with the class.
 */
#include "platform/posix/signals.h"

namespace platform::posix {

void SignalHandlers::install(std::span<const int> signals, void (*handler)(int), int flags) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = handler;
  action.sa_flags = flags;
  for (int signal : signals) {
    // The number indexes both arrays, so one outside 1 to NSIG - 1 is skipped.
    if (signal <= 0 || signal >= NSIG) continue;
    // The first action replaced is the one to put back.
    if (replaced_[signal]) {
      ::sigaction(signal, &action, nullptr);
    } else if (::sigaction(signal, &action, &previous_[signal]) == 0) {
      // Set only after sigaction succeeded, so restore touches no signal whose old action was not
      // saved.
      replaced_[signal] = true;
    }
  }
}

void SignalHandlers::restore() {
  for (int signal = 1; signal < NSIG; ++signal) {
    if (!replaced_[signal]) continue;
    ::sigaction(signal, &previous_[signal], nullptr);
    replaced_[signal] = false;
  }
}

// The replaced_ mark stays set, so a later restore puts the same action back again.
void SignalHandlers::putBack(int signal) const {
  if (signal > 0 && signal < NSIG && replaced_[signal])
    ::sigaction(signal, &previous_[signal], nullptr);
}

void SignalHandlers::resend(int signal) const {
  putBack(signal);
  ::raise(signal);
}

void stopAsTheDefaultWould() {
  struct sigaction byDefault {};
  sigemptyset(&byDefault.sa_mask);
  byDefault.sa_handler = SIG_DFL;
  struct sigaction caught {};
  ::sigaction(SIGTSTP, &byDefault, &caught);
  sigset_t tstp;
  // Keeps the caller's mask: if SIGTSTP was blocked on entry, as in its own handler, it is blocked
  // again on return.
  sigset_t before;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  // Blocked while it is sent (as it is inside its own handler anyway), it acts when unblocked.
  ::sigprocmask(SIG_BLOCK, &tstp, &before);
  ::raise(SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::sigaction(SIGTSTP, &caught, nullptr);
}

}  // namespace platform::posix
