#include "tests/e2e/tmux_session.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

constexpr const char* kSession = "korva";

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// A folder of the session's own for the server's socket: tmux leaves its socket behind when the
// server ends, and in the user's tmux folder those would pile up run after run.
std::filesystem::path makeSocketFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korva-e2e-tmux-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a socket folder");
  return pattern;
}

struct Result {
  int status = -1;
  std::string output;
  std::string errors;
};

// Runs tmux without a shell in between, so no argument is ever reinterpreted.
Result run(const std::vector<std::string>& arguments) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    std::string_view variable(*entry);
    // A tmux we may be running inside must not be the one we talk to; the client must believe
    // in UTF-8 or capture-pane replaces every other character with '_'.
    if (variable.starts_with("TMUX=") || variable.starts_with("LC_ALL=")) continue;
    environment.emplace_back(variable);
  }
  environment.emplace_back("LC_ALL=C.UTF-8");
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::vector<std::string> argvStrings = arguments;
  std::vector<char*> argv;
  for (std::string& argument : argvStrings) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int out[2];
  int err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(err[0]);
    ::close(out[1]);
    ::close(err[1]);
    ::execvpe("tmux", argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Result result;
  struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.output : result.errors).append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TmuxSession::TmuxSession(const SessionOptions& options)
    : socketFolder_(makeSocketFolder()), target_(kSession) {
  // tmux throws away what a pane's process wrote just before it ended, unless something keeps
  // the terminal open a little longer: the shell waits before it passes the status on. Its traps
  // keep it alive when ^C goes to the whole foreground group; the program gets the defaults.
  std::string command = "trap : INT TERM QUIT; " + shellQuoted(options.program);
  for (const std::string& argument : options.arguments) command += " " + shellQuoted(argument);
  command += "; status=$?; sleep 0.3; exit $status";

  std::map<std::string, std::string> environment = {{"TERM", "tmux-256color"},
                                                    {"LC_ALL", "C.UTF-8"}};
  for (const auto& [name, value] : options.environment) environment[name] = value;
  // tmux sets the pane's TERM from this option, whatever the environment says.
  std::vector<std::string> arguments = {"set-option",
                                        "-g",
                                        "default-terminal",
                                        environment["TERM"],
                                        ";",
                                        "set-option",
                                        "-g",
                                        "status",
                                        "off",
                                        ";",
                                        "set-option",
                                        "-g",
                                        "remain-on-exit",
                                        "on",
                                        ";",
                                        "set-option",
                                        "-g",
                                        "default-shell",
                                        "/bin/sh",
                                        ";",
                                        "new-session",
                                        "-d",
                                        "-s",
                                        kSession,
                                        "-x",
                                        std::to_string(options.width),
                                        "-y",
                                        std::to_string(options.height)};
  // As on the terminals tmux stands in for, a cleared screen is gone, not kept in the history.
  arguments.insert(arguments.begin(), {"set-option", "-g", "scroll-on-clear", "off", ";"});
  if (!options.workingDirectory.empty()) {
    arguments.push_back("-c");
    arguments.push_back(options.workingDirectory.string());
  }
  for (const auto& [name, value] : environment) {
    arguments.push_back("-e");
    arguments.push_back(name + "=" + value);
  }
  arguments.push_back(command);
  try {
    tmux(arguments);
  } catch (...) {
    removeSocketFolder();
    throw;
  }
}

TmuxSession::~TmuxSession() {
  tmux({"kill-server"}, false);
  removeSocketFolder();
}

void TmuxSession::removeSocketFolder() const {
  std::error_code ignored;
  std::filesystem::remove_all(socketFolder_, ignored);
}

std::string TmuxSession::tmux(const std::vector<std::string>& arguments, bool mustSucceed) const {
  std::vector<std::string> full = {"tmux", "-S", (socketFolder_ / "socket").string(), "-f",
                                   "/dev/null"};
  full.insert(full.end(), arguments.begin(), arguments.end());
  Result result = run(full);
  if (mustSucceed && result.status != 0) {
    std::string joined;
    for (const std::string& argument : arguments) joined += " " + argument;
    throw std::runtime_error("tmux" + joined + " failed (" + std::to_string(result.status) +
                             "): " + result.errors);
  }
  return result.output;
}

void TmuxSession::sendKeys(std::initializer_list<std::string> names) {
  std::vector<std::string> arguments = {"send-keys", "-t", target_};
  arguments.insert(arguments.end(), names.begin(), names.end());
  tmux(arguments);
}

void TmuxSession::sendText(const std::string& text) {
  // tmux takes an argument that ends in ";" for the end of a command (and drops the ";"), so a
  // final ";" goes on its own, escaped.
  if (text.ends_with(';')) {
    if (text.size() > 1) sendText(text.substr(0, text.size() - 1));
    tmux({"send-keys", "-t", target_, "-l", "\\;"});
    return;
  }
  tmux({"send-keys", "-t", target_, "-l", text});
}

void TmuxSession::enter(const std::string& text) {
  sendText(text);
  sendKeys({"Enter"});
}

std::vector<std::string> TmuxSession::rows() const {
  return splitLines(tmux({"capture-pane", "-p", "-N", "-t", target_}));
}

std::string TmuxSession::screen() const {
  std::string text;
  for (const std::string& row : rows()) text += row + "\n";
  return text;
}

std::string TmuxSession::textAt(int row, int column, int length) const {
  const std::vector<std::string> shown = rows();
  if (row < 1 || static_cast<size_t>(row) > shown.size()) return "";
  // The rows are UTF-8: a character starts at every byte that does not continue one.
  std::string text;
  int character = 0;
  for (char byte : shown[static_cast<size_t>(row - 1)]) {
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++character;
    if (character >= column && character < column + length) text += byte;
  }
  return text;
}

std::string TmuxSession::transcript() const {
  // Lines the terminal wrapped at the right margin come back whole.
  return tmux({"capture-pane", "-p", "-N", "-J", "-S", "-", "-E", "-", "-t", target_});
}

std::vector<std::string> TmuxSession::linesLeft() const {
  std::vector<std::string> lines;
  for (const std::string& line : splitLines(transcript())) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos || line.starts_with("Pane is dead")) continue;
    lines.push_back(line.substr(first, line.find_last_not_of(' ') + 1 - first));
  }
  return lines;
}

std::string TmuxSession::screenWithAttributes() const {
  return tmux({"capture-pane", "-p", "-N", "-e", "-t", target_});
}

CursorPosition TmuxSession::cursor() const {
  std::istringstream in(
      tmux({"display-message", "-p", "-t", target_, "#{cursor_x} #{cursor_y} #{cursor_flag}"}));
  CursorPosition position;
  int visible = 0;
  in >> position.column >> position.row >> visible;
  ++position.row;
  ++position.column;
  position.visible = visible != 0;
  return position;
}

::testing::AssertionResult TmuxSession::waitFor(const std::string& text,
                                                std::chrono::milliseconds timeout) const {
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::string shown = screen();
    if (shown.find(text) != std::string::npos) return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() > end)
      return ::testing::AssertionFailure() << "\"" << text << "\" did not appear within "
                                           << timeout.count() << " ms; the screen:\n"
                                           << shown;
    std::this_thread::sleep_for(20ms);
  }
}

::testing::AssertionResult TmuxSession::waitForGone(const std::string& text,
                                                    std::chrono::milliseconds timeout) const {
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::string shown = screen();
    if (shown.find(text) == std::string::npos) return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() > end)
      return ::testing::AssertionFailure() << "\"" << text << "\" was still there after "
                                           << timeout.count() << " ms; the screen:\n"
                                           << shown;
    std::this_thread::sleep_for(20ms);
  }
}

std::string TmuxSession::query(const std::string& format) const {
  std::string answer = tmux({"display-message", "-p", "-t", target_, format});
  if (!answer.empty() && answer.back() == '\n') answer.pop_back();
  return answer;
}

bool TmuxSession::exited() const {
  return query("#{pane_dead}") == "1";
}

::testing::AssertionResult TmuxSession::waitForExit(std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  int deadWithoutStatus = 0;
  for (;;) {
    std::istringstream in(tmux({"display-message", "-p", "-t", target_,
                                "#{pane_dead}|#{pane_dead_status}|#{pane_dead_signal}"}));
    std::string dead, status, signalNumber;
    std::getline(in, dead, '|');
    std::getline(in, status, '|');
    std::getline(in, signalNumber);
    // tmux may see the terminal close a moment before it learns how the process ended.
    if (dead == "1" && !signalNumber.empty()) {
      exitStatus_ = 128 + std::stoi(signalNumber);
      return ::testing::AssertionSuccess();
    }
    if (dead == "1" && !status.empty()) {
      exitStatus_ = std::stoi(status);
      return ::testing::AssertionSuccess();
    }
    // Now and then tmux 3.3 misses the end of its child: the shell stays a zombie and the pane
    // never learns its status. Telling the server again makes it look.
    if (dead == "1" && ++deadWithoutStatus % 10 == 0)
      ::kill(static_cast<pid_t>(std::stol(query("#{pid}"))), SIGCHLD);
    if (std::chrono::steady_clock::now() > end)
      return ::testing::AssertionFailure()
             << "the program did not end within " << timeout.count() << " ms; the screen:\n"
             << screen();
    std::this_thread::sleep_for(20ms);
  }
}

void TmuxSession::resize(int width, int height) {
  tmux({"resize-window", "-t", target_, "-x", std::to_string(width), "-y", std::to_string(height)});
}

std::vector<pid_t> TmuxSession::programPids() const {
  // The pane's process is the shell that waits for the program: the program is its child.
  std::string shell = tmux({"display-message", "-p", "-t", target_, "#{pane_pid}"});
  long shellPid = std::stol(shell);
  std::vector<pid_t> pids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string name = entry.path().filename();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (name) state ppid ...: the name may hold blanks, so read from its closing parenthesis.
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    long parent = 0;
    rest >> state >> parent;
    if (parent == shellPid) pids.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return pids;
}

void TmuxSession::signal(int signalNumber) {
  for (pid_t pid : programPids()) ::kill(pid, signalNumber);
}

}  // namespace e2e
