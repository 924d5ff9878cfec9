#pragma once
// For the tests of the ways a program stops and ends: a shell around it that writes down the
// terminal's modes, a shell with job control around it, and the wait for a whole screen.

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/tmux_session.h"

namespace e2e {

// Every signal whose default ends the process, and the reason the program's line gives.
struct EndingSignal {
  int signal;
  const char* reason;
};

inline constexpr EndingSignal kEndingSignals[] = {
    {SIGINT, "interrupted (SIGINT)"},
    {SIGTERM, "terminated (SIGTERM)"},
    {SIGHUP, "the terminal went away (SIGHUP)"},
    {SIGUSR1, "ended by signal 10 (SIGUSR1)"},
    {SIGUSR2, "ended by signal 12 (SIGUSR2)"},
    {SIGALRM, "ended by signal 14 (SIGALRM)"},
    {SIGVTALRM, "ended by signal 26 (SIGVTALRM)"},
    {SIGPROF, "ended by signal 27 (SIGPROF)"},
    {SIGIO, "ended by signal 29 (SIGIO)"},
    {SIGPWR, "ended by signal 30 (SIGPWR)"},
    {SIGXFSZ, "ended by signal 25 (SIGXFSZ)"},
    {SIGXCPU, "ended by signal 24 (SIGXCPU)"},
    {SIGPIPE, "ended by signal 13 (SIGPIPE)"},
    {SIGSYS, "ended by signal 31 (SIGSYS)"},
    {SIGTRAP, "ended by signal 5 (SIGTRAP)"},
    {SIGSTKFLT, "ended by signal 16 (SIGSTKFLT)"},
};

// The test's name for a case: the signal's.
inline std::string signalName(const ::testing::TestParamInfo<EndingSignal>& info) {
  const std::string reason = info.param.reason;
  const size_t open = reason.rfind('(');
  return reason.substr(open + 1, reason.size() - open - 2);
}

// `text` as one word for /bin/sh.
inline std::string shellWord(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The program run under a shell of its own that writes down the terminal's modes (stty -g) just
// before and just after it, so that a test can tell whether the program put them back however it
// ended. The shell then waits for Enter, so that what the terminal shows can be asked while the
// pane lives (tmux forgets the cursor and the modes of a dead pane). signal() sends a signal to
// that program, not to the shell.
class RecordedShell {
 public:
  // `folder` holds the two records; it must outlive the session.
  RecordedShell(SessionOptions& options, std::filesystem::path folder)
      : folder_(std::move(folder)) {
    // The traps keep the shell alive when Ctrl+C goes to the whole foreground group.
    std::string script =
        "trap : INT QUIT TERM; stty -g >" + shellWord(before()) + "; " + shellWord(options.program);
    for (const std::string& argument : options.arguments) script += " " + shellWord(argument);
    script += "; status=$?; stty -g >" + shellWord(after()) + "; read -r _; exit $status";
    options.program = "/bin/sh";
    options.arguments = {"-c", script};
  }

  // Waits until the program has ended and the shell has written down the modes.
  ::testing::AssertionResult waitForProgramEnd(std::chrono::milliseconds timeout = 10s) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!std::filesystem::exists(after())) {
      if (std::chrono::steady_clock::now() > end)
        return ::testing::AssertionFailure() << "the program did not end";
      std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(50ms);  // the shell may still be writing
    return ::testing::AssertionSuccess();
  }
  std::string modesBefore() const { return read(before()); }
  std::string modesAfter() const { return read(after()); }

  // Sends `signalNumber` to the program: the child of the shell that is the pane's child.
  static void signal(const TmuxSession& session, int signalNumber) {
    for (pid_t shell : session.programPids())
      for (pid_t program : childrenOf(shell)) ::kill(program, signalNumber);
  }

 private:
  std::string before() const { return (folder_ / "modes-before").string(); }
  std::string after() const { return (folder_ / "modes-after").string(); }
  static std::string read(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    std::ifstream list("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                       "/children");
    for (pid_t child; list >> child;) children.push_back(child);
    return children;
  }

  std::filesystem::path folder_;
};

// The program run by a shell with job control, as from an interactive shell: Ctrl+Z stops it and
// gives the terminal to the shell, and Enter then brings it back with `fg`.
inline void underJobControl(SessionOptions& options) {
  std::string command = shellWord(options.program);
  for (const std::string& argument : options.arguments) command += " " + shellWord(argument);
  options.program = "/bin/bash";
  options.arguments = {"-c", "set -m; " + command + "; read -r _; fg"};
}

// Polls until the screen's rows are `expected`, cell for cell.
inline ::testing::AssertionResult waitForRows(const TmuxSession& session,
                                              const std::vector<std::string>& expected,
                                              std::chrono::milliseconds timeout = 3s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (session.rows() == expected) return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() > end)
      return ::testing::AssertionFailure() << "the screen did not come back as it was";
    std::this_thread::sleep_for(20ms);
  }
}

}  // namespace e2e
