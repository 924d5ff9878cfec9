#pragma once
// The steps the end-to-end tests share: each program started in tmux on drives in temporary
// folders, the ways through their first screens, and a program run without a terminal, as a
// script runs it. A step that fails records a fatal failure and returns: the test's next wait
// fails in turn, with the screen.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/tmux_session.h"
#include "tests/support/temp_folder.h"

namespace e2e {

// ---- The configurator in tmux ----

// krvacon with C: in `drive`, started there.
SessionOptions configurator(const testing_support::TempFolder& drive);
// The title panel, the missing-file message and its prompt, up to the password panel.
void startToPassword(TmuxSession& session);
// From the title panel of a drive without CONFIG.1KR to the function menu.
void startToMenu(TmuxSession& session, const std::string& password = "QUARTZ");
// From the title panel to the menu on a drive that holds a CONFIG.1KR the loader has nothing to
// say about.
void restartToMenu(TmuxSession& session, const std::string& password = "QUARTZ");
// On the menu: END, and yes to its question; what END asks next is up to the test.
void endAndConfirm(TmuxSession& session);
// On the menu: QUIT, and yes to its question.
void quitAndConfirm(TmuxSession& session);
// On the user selection list: the add mark, then the new user's environment, recorded.
void addUserOnScreen(TmuxSession& session, const std::string& userId, const std::string& password,
                     const std::string& storage);
// On the minidisk list: a new minidisk (three-character address, drive, blocks, mode) recorded,
// back on the list.
void addMinidiskOnScreen(TmuxSession& session, const std::string& address, const std::string& drive,
                         const std::string& blocks, const std::string& mode);

// ---- The installer in tmux ----

// korva-installer with A: and C: in these folders, started in C:.
SessionOptions installer(const std::filesystem::path& a, const std::filesystem::path& c);
// The opening screen's ENTER, up to the list of existing files.
void toExistingFiles(TmuxSession& session);
// F10 on the list, and Q to confirm: the termination screen.
void quitToTermination(TmuxSession& session);

// ---- A program without a terminal ----

struct Run {
  std::string program = {};
  std::vector<std::string> arguments = {};
  std::filesystem::path workingDirectory = {};
  std::map<std::string, std::string> environment = {};  // set over the inherited one
  std::vector<std::string> unset = {};                  // removed from the inherited one
  std::optional<std::string> input = {};                // standard input; none: /dev/null
  bool ownSession = false;  // in a session of its own, without a controlling terminal
  std::optional<std::filesystem::path> output = {};  // standard output; none: caught in a file
};

struct Outcome {
  int status = -1;  // 128 + the signal for a signal
  std::string out;
  std::string err;
};

// Runs the program to its end, its standard output and error caught in files.
Outcome runWithoutTerminal(const Run& run);

}  // namespace e2e
