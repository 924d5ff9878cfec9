#pragma once
// Runs a program in a real terminal for end-to-end tests: a private tmux server with one 80 x 25
// session (TERM=tmux-256color, LC_ALL=C.UTF-8), driven by key names and read back as text. The
// server's socket lives in a temporary folder of the session's own, removed with it.
//
//   TmuxSession session({.program = KORVA_PROGRAM_PLATFORM_DEMO});
//   ASSERT_TRUE(session.waitFor("Q ends the demo"));
//   session.sendKeys({"F1"});
//   ASSERT_TRUE(session.waitFor("Last key: F1"));
//   session.sendText("q");
//   ASSERT_TRUE(session.waitForExit());
//   EXPECT_EQ(session.exitStatus(), 0);
//
// sendKeys returns before the program has acted on the keys, so always wait for what the screen
// should show. The pane stays after the program ends, so what it left on the terminal can be read.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

struct SessionOptions {
  std::string program;
  std::vector<std::string> arguments;
  // Added to (or replacing) the inherited environment; TERM (tmux-256color unless given here)
  // becomes tmux's default-terminal, LC_ALL is C.UTF-8 unless given here.
  std::map<std::string, std::string> environment;
  std::filesystem::path workingDirectory;  // empty: the current one
  int width = 80;
  int height = 25;
};

struct CursorPosition {
  int row = 0;  // from 1, like the PC's screen
  int column = 0;
  bool visible = false;
};

class TmuxSession {
 public:
  explicit TmuxSession(const SessionOptions& options);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux key names: Enter Tab BTab Up Down Left Right IC DC Home End PPage NPage BSpace Escape
  // F1 ... F10, C-c, and so on.
  void sendKeys(std::initializer_list<std::string> names);
  // Literal text, sent as typed (UTF-8 allowed).
  void sendText(const std::string& text);
  // The text, then ENTER.
  void enter(const std::string& text);

  // The visible rows as text, one line each, trailing blanks kept.
  std::vector<std::string> rows() const;
  std::string screen() const;  // the rows joined with newlines
  // `length` characters of a row (from 1) from a column (from 1) on; empty off the screen.
  std::string textAt(int row, int column, int length) const;
  // Everything the pane holds, the rows scrolled off the top included: what a program printed
  // when it ended may not fit on the screen with the line tmux adds for a dead pane. Lines wrapped
  // at the right margin come back as one.
  std::string transcript() const;
  // The transcript's lines that hold anything, without their leading and trailing blanks and
  // without the line tmux adds for a dead pane.
  std::vector<std::string> linesLeft() const;
  // The visible rows with the terminal's attribute sequences (SGR) left in.
  std::string screenWithAttributes() const;
  CursorPosition cursor() const;
  // A tmux format about the pane, e.g. "#{alternate_on}" (1 while the alternate screen is on).
  std::string query(const std::string& format) const;

  // Polls the screen until `text` appears; a failure prints the screen.
  ::testing::AssertionResult waitFor(const std::string& text,
                                     std::chrono::milliseconds timeout = 5s) const;
  ::testing::AssertionResult waitForGone(const std::string& text,
                                         std::chrono::milliseconds timeout = 5s) const;
  // Waits until the program has ended; exitStatus() then tells how (128 + signal for a signal).
  ::testing::AssertionResult waitForExit(std::chrono::milliseconds timeout = 10s);
  int exitStatus() const { return exitStatus_.value_or(-1); }
  bool exited() const;

  void resize(int width, int height);
  // Sends a signal to the program (SIGTERM, SIGINT, ...).
  void signal(int signalNumber);
  // The program's process (the child of the pane's shell); empty once it has ended.
  std::vector<pid_t> programPids() const;

 private:
  // Runs tmux with this session's server; throws when tmux cannot be run or fails.
  std::string tmux(const std::vector<std::string>& arguments, bool mustSucceed = true) const;

  void removeSocketFolder() const;

  std::filesystem::path socketFolder_;  // the server's socket, removed with the session
  std::string target_;
  std::optional<int> exitStatus_;
};

}  // namespace e2e
