// The password question on a real pseudo-terminal: echo must be off while it is asked, and come
// back on afterwards, however the question ends.

#include "platform/cli/password_prompt.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>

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

TEST(PasswordPrompt, ASignalWhileAskingPutsTheEchoBack) {
  Child child = ask();
  ASSERT_GT(child.pid, 0);
  ASSERT_NE(readUntil(child.master, "Password: ").find("Password: "), std::string::npos);
  ASSERT_FALSE(echoOn(child.master));
  kill(child.pid, SIGTERM);
  int status = 0;
  waitpid(child.pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_TRUE(echoOn(child.master)) << "the terminal was left without echo";
  close(child.answer);
  close(child.master);
}

}  // namespace
