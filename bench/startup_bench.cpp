// What starting krvacon costs, side by side with a C++ hello (startup_hello, writing krvacon's own
// --version line and title bytes), the same hello with ncursesw linked in, and dialog(1) where it
// is installed: the time from launch to the first screen on a pseudo-terminal (the last byte of the
// first burst of output), `--version`, the peak resident memory at the first screen, the dynamic
// loader's relocations and, where strace is installed, the system calls of `--version`. Medians of
// interleaved runs.
//
//   startup_bench [-n RUNS]   (default: 21)

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/measure.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Launch {
  double firstScreenMs = -1;
  long peakKilobytes = 0;
};

// Runs the program on a new 80 x 25 pseudo-terminal until its output has been quiet for 200 ms,
// then ends it; what it wrote until then goes to `output` if given.
Launch launch(const std::vector<std::string>& command, std::string* output = nullptr) {
  Launch result;
  int master = -1;
  struct winsize size = {25, 80, 0, 0};
  std::fflush(nullptr);
  auto start = Clock::now();
  pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return result;
  if (pid == 0) {
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  auto last = start;
  for (;;) {
    struct pollfd fd = {master, POLLIN, 0};
    if (::poll(&fd, 1, 200) <= 0) break;
    char buffer[8192];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    last = Clock::now();
    if (output) output->append(buffer, static_cast<size_t>(n));
  }
  result.firstScreenMs = std::chrono::duration<double, std::milli>(last - start).count();
  ::kill(pid, SIGTERM);
  // Whatever it says on its way out must be read, or it may block on a full terminal.
  for (;;) {
    struct pollfd fd = {master, POLLIN, 0};
    if (::poll(&fd, 1, 500) <= 0) break;
    char buffer[8192];
    if (::read(master, buffer, sizeof buffer) <= 0) break;
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  ::close(master);
  result.peakKilobytes = usage.ru_maxrss;
  return result;
}

// The wall time of a command with its output thrown away, in milliseconds.
double run(const std::vector<std::string>& command, const char* debug = nullptr,
           std::string* errors = nullptr) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  char errorFile[] = "/tmp/startup-bench-XXXXXX";
  int errorFd = errors ? ::mkstemp(errorFile) : -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (errorFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  if (debug) environment.emplace_back(std::string("LD_DEBUG=") + debug);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  auto start = Clock::now();
  pid_t pid = -1;
  int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (errorFd >= 0) {
    ::lseek(errorFd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(errorFd, buffer, sizeof buffer)) > 0)
      errors->append(buffer, static_cast<size_t>(n));
    ::close(errorFd);
    ::unlink(errorFile);
  }
  return ms;
}

// The loader's count of relocations for the command (LD_DEBUG=statistics).
long relocations(const std::vector<std::string>& command) {
  std::string errors;
  run(command, "statistics", &errors);
  size_t at = errors.find("final number of relocations:");
  if (at == std::string::npos) at = errors.find("number of relocations:");
  if (at == std::string::npos) return -1;
  return std::atol(errors.c_str() + errors.find(':', at) + 1);
}

// The system calls of the command, as strace counts them (-1 without strace).
long systemCalls(const std::vector<std::string>& command) {
  char countFile[] = "/tmp/startup-bench-XXXXXX";
  const int fd = ::mkstemp(countFile);
  if (fd < 0) return -1;
  ::close(fd);
  std::vector<std::string> traced = {"strace", "-f", "-c", "-o", countFile, "--"};
  traced.insert(traced.end(), command.begin(), command.end());
  long calls = -1;
  if (run(traced) >= 0) {
    std::string counts;
    if (FILE* file = std::fopen(countFile, "r")) {
      char line[256];
      while (std::fgets(line, sizeof line, file)) counts = line;  // the last: the total
      std::fclose(file);
    }
    // "100.00    0.000000           0        86         1 total": the fourth field.
    double percent = 0, seconds = 0;
    long perCall = 0;
    if (std::sscanf(counts.c_str(), "%lf %lf %ld %ld", &percent, &seconds, &perCall, &calls) != 4)
      calls = -1;
  }
  ::unlink(countFile);
  return calls;
}

// The instructions the command executes, loader included, as callgrind counts them (-1 without
// valgrind): unlike the times, the same on a loaded machine.
long instructions(const std::vector<std::string>& command) {
  std::vector<std::string> counted = {"valgrind", "--tool=callgrind",
                                      "--callgrind-out-file=/dev/null"};
  counted.insert(counted.end(), command.begin(), command.end());
  std::string errors;
  if (run(counted, nullptr, &errors) < 0) return -1;
  const size_t at = errors.find("Collected : ");
  return at == std::string::npos ? -1 : std::atol(errors.c_str() + at + 12);
}

using bench::median;
using bench::onPath;

struct Program {
  std::string name;
  std::vector<std::string> screen;
  std::vector<std::string> version;
  std::vector<double> launches, versions, peaks;
  long relocations = 0;
  long calls = -1;
  long instructions = -1;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 21;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "-n" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));

  char folder[] = "/tmp/startup-bench-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 1;
  // The configurator makes its work file on C: at each start; a folder of its own keeps it there.
  ::setenv("KORVA_DRIVE_C", folder, 1);
  // The hello writes what krvacon writes: its --version line, and its title as one launch gave it.
  std::string title;
  launch({KORVA_KRVACON}, &title);
  std::filesystem::remove(std::filesystem::path(folder) / "CONFIG.UT1");
  std::string versionLine = std::string("krvacon ") + KORVA_VERSION_TEXT + "\n";
  std::vector<Program> programs = {
      {"krvacon", {KORVA_KRVACON}, {KORVA_KRVACON, "--version"}, {}, {}, {}, 0, -1},
      {"C++ hello", {KORVA_HELLO, title}, {KORVA_HELLO, versionLine}, {}, {}, {}, 0, -1},
      {"hello+curses",
       {KORVA_HELLO_CURSES, title},
       {KORVA_HELLO_CURSES, versionLine},
       {},
       {},
       {},
       0,
       -1}};
  if (onPath("dialog"))
    programs.push_back({"dialog(1)",
                        {"dialog", "--msgbox", "Waiting for a key.", "6", "30"},
                        {"dialog", "--version"},
                        {},
                        {},
                        {},
                        0,
                        -1});
  // The launches of a round first, then its --version runs, so that no --version starts while the
  // program before it is still being taken down with its terminal.
  for (int r = 0; r < runs; ++r) {
    for (Program& p : programs) {
      Launch l = launch(p.screen);
      std::filesystem::remove(std::filesystem::path(folder) / "CONFIG.UT1");
      p.launches.push_back(l.firstScreenMs);
      p.peaks.push_back(static_cast<double>(l.peakKilobytes));
    }
    for (Program& p : programs) p.versions.push_back(run(p.version));
  }
  const bool strace = onPath("strace"), valgrind = onPath("valgrind");
  for (Program& p : programs) {
    p.relocations = relocations(p.version);
    if (strace) p.calls = systemCalls(p.version);
    if (valgrind) p.instructions = instructions(p.version);
  }
  std::filesystem::remove_all(folder);

  std::printf("Median of %d runs.\n%-34s", runs, "");
  for (const Program& p : programs) std::printf(" %14s", p.name.c_str());
  // Each beside the hello's.
  auto times = [&programs](const char* label, std::vector<double> Program::*field) {
    std::printf("\n%-34s", label);
    const double hello = median(programs[1].*field);
    for (const Program& p : programs) {
      char text[32];
      std::snprintf(text, sizeof text, "%.2f (%.2fx)", median(p.*field), median(p.*field) / hello);
      std::printf(" %14s", text);
    }
  };
  times("launch to the first screen, ms", &Program::launches);
  times("--version, ms", &Program::versions);
  std::printf("\n%-34s", "peak resident memory, KiB");
  for (const Program& p : programs) std::printf(" %14.0f", median(p.peaks));
  std::printf("\n%-34s", "loader relocations (--version)");
  for (const Program& p : programs) std::printf(" %14ld", p.relocations);
  if (strace) {
    std::printf("\n%-34s", "system calls (--version)");
    for (const Program& p : programs) std::printf(" %14ld", p.calls);
  }
  if (valgrind) {
    std::printf("\n%-34s", "instructions (--version)");
    for (const Program& p : programs) std::printf(" %14ld", p.instructions);
  }
  std::printf("\n");
  return 0;
}
