// The password question on a real pseudo-terminal: echo must be off while it is asked, and come
// back on afterwards, however the question ends.

#include "platform/cli/password_prompt.h"

#include "platform/posix/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads from the terminal's master side until `wanted` has been seen or a second has passed.
std::string readUntil(int master, const std::string& wanted) {
  std::string seen;
  while (seen.find(wanted) == std::string::npos) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) break;
    char buffer[256];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<size_t>(n));
  }
  return seen;
}

bool echoOn(int master) {
  termios t{};
  tcgetattr(master, &t);
  return (t.c_lflag & ECHO) != 0;
}

struct Child {
  pid_t pid = -1;
  int master = -1;
  int answer = -1;  // what the question returned, from the child
};

// The question asked in a child whose controlling terminal is a fresh pseudo-terminal.
Child ask() {
  int pipeFds[2];
  EXPECT_EQ(pipe(pipeFds), 0);
  Child child;
  child.pid = forkpty(&child.master, nullptr, nullptr, nullptr);
  if (child.pid == 0) {
    close(pipeFds[0]);
    const std::optional<std::string> typed = platform::askPasswordOnTerminal("Password: ");
    const std::string answer = typed ? "[" + *typed + "]" : "(none)";
    (void)!write(pipeFds[1], answer.data(), answer.size());
    _exit(0);
  }
  close(pipeFds[1]);
  child.answer = pipeFds[0];
  return child;
}

std::string finish(Child& child, int* status) {
  std::string answer;
  char buffer[64];
  for (ssize_t n; (n = read(child.answer, buffer, sizeof buffer)) > 0;)
    answer.append(buffer, static_cast<size_t>(n));
  waitpid(child.pid, status, 0);
  close(child.answer);
  close(child.master);
  return answer;
}

TEST(PasswordPrompt, EchoIsOffWhileAskedAndOnAgainAfterwards) {
  Child child = ask();
  ASSERT_GT(child.pid, 0);
  ASSERT_TRUE(echoOn(child.master));
  ASSERT_NE(readUntil(child.master, "Password: ").find("Password: "), std::string::npos);
  EXPECT_FALSE(echoOn(child.master)) << "the password would be shown as it is typed";
  ASSERT_EQ(write(child.master, "quartz\n", 7), 7);
  const std::string shown = readUntil(child.master, "\n");
  EXPECT_EQ(shown.find("quartz"), std::string::npos) << shown;
  int status = 0;
  EXPECT_EQ(finish(child, &status), "[quartz]");
  EXPECT_TRUE(WIFEXITED(status));
}

// Every signal that ends the process, a crash signal included, puts the echo back first.
TEST(PasswordPrompt, ASignalWhileAskingPutsTheEchoBack) {
  std::vector<int> signals(std::begin(platform::posix::kEndingSignals),
                           std::end(platform::posix::kEndingSignals));
  signals.insert(signals.end(), std::begin(platform::posix::kCrashSignals),
                 std::end(platform::posix::kCrashSignals));
  for (int signal : signals) {
    SCOPED_TRACE(sigabbrev_np(signal));
    Child child = ask();
    ASSERT_GT(child.pid, 0);
    ASSERT_NE(readUntil(child.master, "Password: ").find("Password: "), std::string::npos);
    ASSERT_FALSE(echoOn(child.master));
    kill(child.pid, signal);
    int status = 0;
    waitpid(child.pid, &status, 0);
    EXPECT_TRUE(echoOn(child.master)) << "the terminal was left without echo";
    EXPECT_EQ(finish(child, &status), "");
    // A sanitizer's crash handler, put back, may end the process with a status of its own.
    const bool crash = std::find(std::begin(platform::posix::kCrashSignals),
                                 std::end(platform::posix::kCrashSignals),
                                 signal) != std::end(platform::posix::kCrashSignals);
    if (!crash || WIFSIGNALED(status)) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
    }
  }
}

// Ctrl+Z with job control: the question runs in a foreground process group of its own under a
// session leader, as under an interactive shell. Stopped, the shell has its echo; continued, the
// echo is off again and the question goes on.
TEST(PasswordPrompt, AStopGivesTheEchoBackUntilTheQuestionGoesOn) {
  int answerPipe[2];
  int reportPipe[2];
  ASSERT_EQ(pipe(answerPipe), 0);
  ASSERT_EQ(pipe(reportPipe), 0);
  int master = -1;
  const pid_t leader = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(leader, 0);
  if (leader == 0) {
    int go[2];
    if (pipe(go) != 0) _exit(1);
    const pid_t asker = fork();
    if (asker == 0) {
      char byte = 0;
      (void)!read(go[0], &byte, 1);  // in the foreground first
      const std::optional<std::string> typed = platform::askPasswordOnTerminal("Password: ");
      const std::string answer = typed ? "[" + *typed + "]" : "(none)";
      (void)!write(answerPipe[1], answer.data(), answer.size());
      _exit(0);
    }
    setpgid(asker, asker);
    tcsetpgrp(STDIN_FILENO, asker);
    (void)!write(go[1], "g", 1);
    (void)!write(reportPipe[1], &asker, sizeof asker);
    // Tells the test when the question stops; ends with it.
    for (int status = 0; waitpid(asker, &status, WUNTRACED) == asker;) {
      if (WIFSTOPPED(status)) (void)!write(reportPipe[1], "S", 1);
      if (WIFEXITED(status) || WIFSIGNALED(status)) _exit(0);
    }
    _exit(1);
  }
  close(answerPipe[1]);
  close(reportPipe[1]);
  pid_t asker = -1;
  ASSERT_EQ(read(reportPipe[0], &asker, sizeof asker), static_cast<ssize_t>(sizeof asker));
  ASSERT_NE(readUntil(master, "Password: ").find("Password: "), std::string::npos);
  ASSERT_FALSE(echoOn(master));

  ASSERT_EQ(write(master, "\x1a", 1), 1);  // Ctrl+Z
  pollfd report{reportPipe[0], POLLIN, 0};
  ASSERT_EQ(poll(&report, 1, 2000), 1) << "the question did not stop";
  char stopped = 0;
  ASSERT_EQ(read(reportPipe[0], &stopped, 1), 1);
  EXPECT_EQ(stopped, 'S');
  EXPECT_TRUE(echoOn(master)) << "stopped, the shell would get a terminal without echo";

  kill(asker, SIGCONT);
  for (int i = 0; i < 100 && echoOn(master); ++i) usleep(10'000);
  EXPECT_FALSE(echoOn(master)) << "after fg the password would be shown";
  ASSERT_EQ(write(master, "quartz\n", 7), 7);
  std::string answer;
  char buffer[64];
  for (ssize_t n; (n = read(answerPipe[0], buffer, sizeof buffer)) > 0;)
    answer.append(buffer, static_cast<size_t>(n));
  EXPECT_EQ(answer, "[quartz]");
  EXPECT_TRUE(echoOn(master));
  int status = 0;
  waitpid(leader, &status, 0);
  close(answerPipe[0]);
  close(reportPipe[0]);
  close(master);
}

}  // namespace
