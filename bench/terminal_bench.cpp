// How much the real terminal costs: the bytes it sends for a typed character and for a panel
// switch, each against the cells that changed and a minimal encoding of them, and the CPU it uses
// while a program waits for a key. Runs runOnTerminal on a pseudo-terminal.
//
//   terminal_bench [TERM ...]        (default: xterm-256color tmux-256color vt100)

#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal_pc.h"

namespace {

using platform::Cell;
using platform::TextScreen;
using namespace std::chrono_literals;

constexpr int kFieldRow = 8;
constexpr int kFieldColumn = 30;
constexpr auto kIdle = 10s;

// Two screens shaped like the configurator's panels: the same frame, different contents.
void drawPanel(TextScreen& screen, bool second) {
  using platform::cp437::fromUtf8;
  screen.clear();
  std::string top = "╔";
  std::string middle = "║";
  std::string bottom = "╚";
  for (int i = 0; i < 78; ++i) {
    top += "═";
    middle += " ";
    bottom += "═";
  }
  top += "╗";
  middle += "║";
  bottom += "╝";
  screen.putCharacters(1, 1, fromUtf8(top));
  for (int row = 2; row <= 23; ++row) screen.putCharacters(row, 1, fromUtf8(middle));
  screen.putCharacters(24, 1, fromUtf8(bottom));
  screen.putCharacters(2, 20,
                       second ? "U S E R    S E L E C T I O N" : "F U N C T I O N    M E N U");
  for (int i = 0; i < 12; ++i) {
    int row = 5 + i;
    std::string label =
        second ? "USERID " + std::to_string(i + 1) : "Setting number " + std::to_string(i);
    screen.putCharacters(row, second ? 6 : 4, label);
    screen.putCharacters(row, 22, fromUtf8("»»»»»»>"));
    screen.putCharacters(row, second ? 34 : kFieldColumn, fromUtf8("········"));
  }
  screen.putCharacters(20, 4,
                       second ? "F3=Menu  F5=Back  F7=Previous  F8=Next" : "F1=Help  F3=End");
  screen.setCursor(kFieldRow, second ? 34 : kFieldColumn);
}

// ---- the program on the terminal -----------------------------------------------------------

int resultFd = -1;

struct CpuTime {
  double user = 0;
  double system = 0;
};

CpuTime cpuTime() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return {static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6,
          static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6};
}

int benchProgram(platform::Pc& pc) {
  TextScreen& screen = pc.screen();
  drawPanel(screen, false);
  CpuTime idleStart;
  for (;;) {
    platform::Key key = pc.waitKey();
    if (key.isChar('x')) {  // a typed character in the field: one cell and the cursor
      screen.putCharacters(screen.cursorRow(), screen.cursorColumn(), "X");
      screen.setCursor(screen.cursorRow(), screen.cursorColumn() + 1);
    } else if (key.isChar('p')) {
      drawPanel(screen, true);
    } else if (key.isChar('a')) {
      drawPanel(screen, false);
    } else if (key.isChar('i')) {
      idleStart = cpuTime();
    } else if (key.isChar('r')) {
      CpuTime now = cpuTime();
      char report[80];
      int length = std::snprintf(report, sizeof report, "%.3f s CPU (user %.3f, system %.3f)\n",
                                 now.user + now.system - idleStart.user - idleStart.system,
                                 now.user - idleStart.user, now.system - idleStart.system);
      if (::write(resultFd, report, static_cast<size_t>(length)) < 0) return 2;
    } else if (key.isChar('q')) {
      screen.clear();
      return 0;
    }
  }
}

// ---- the measuring side --------------------------------------------------------------------

// Reads what the terminal sends until it has been quiet for a while.
std::string readUntilQuiet(int master, std::chrono::milliseconds quiet = 300ms) {
  std::string bytes;
  for (;;) {
    struct pollfd fd = {master, POLLIN, 0};
    int ready = ::poll(&fd, 1, static_cast<int>(quiet.count()));
    if (ready <= 0) return bytes;
    char buffer[4096];
    ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

void send(int master, char key) {
  if (::write(master, &key, 1) != 1) std::perror("write to the terminal");
}

int utf8Length(uint8_t code) {
  std::string bytes;
  platform::cp437::appendUtf8(bytes, platform::cp437::toUnicode(code));
  return static_cast<int>(bytes.size());
}

int decimalDigits(int n) {
  return n >= 10 ? 2 : 1;
}

// A lower bound of sorts for what any terminal program must send to turn `before` into `after`:
// the glyphs of the changed cells, a move (CUP, or CUF within a row, or rewriting the cells in
// between when that is shorter) to each run of them, an SGR wherever the attribute changes, and a
// final move of the cursor.
struct Change {
  int cells = 0;
  int minimalBytes = 0;
};

Change minimalChange(const TextScreen& before, const TextScreen& after) {
  Change change;
  int row = before.cursorRow();
  int column = before.cursorColumn();
  uint8_t attribute = platform::attr::Normal;
  auto moveCost = [](int fromRow, int fromColumn, int toRow, int toColumn) {
    int cup = 4 + decimalDigits(toRow) + decimalDigits(toColumn);
    if (fromRow == toRow && toColumn > fromColumn) {
      int n = toColumn - fromColumn;
      return std::min(cup, 3 + decimalDigits(n));
    }
    return cup;
  };
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    for (int c = 1; c <= TextScreen::kColumns; ++c) {
      const Cell& cell = after.at(r, c);
      if (cell == before.at(r, c)) continue;
      ++change.cells;
      if (r != row || c != column) {
        int cost = moveCost(row, column, r, c);
        if (r == row && c > column) {  // or write the unchanged cells in between again
          int rewrite = 0;
          bool possible = true;
          for (int k = column; k < c; ++k) {
            possible = possible && after.at(r, k).attribute == attribute;
            rewrite += utf8Length(after.at(r, k).ch);
          }
          if (possible) cost = std::min(cost, rewrite);
        }
        change.minimalBytes += cost;
      }
      if (cell.attribute != attribute) {
        change.minimalBytes += cell.attribute == platform::attr::Normal ? 3 : 6;
        attribute = cell.attribute;
      }
      change.minimalBytes += utf8Length(cell.ch);
      row = r;
      column = c + 1;
      if (column > TextScreen::kColumns) row = -1;  // the cursor is not where it seems
    }
  }
  if (after.cursorRow() != row || after.cursorColumn() != column)
    change.minimalBytes += moveCost(row, column, after.cursorRow(), after.cursorColumn());
  return change;
}

void report(const char* what, size_t sent, const Change& change) {
  std::printf("  %-34s %6zu bytes  %5d cells changed  minimal %5d bytes  ratio %.2f\n", what, sent,
              change.cells, change.minimalBytes,
              change.minimalBytes ? static_cast<double>(sent) / change.minimalBytes : 0.0);
}

int benchTerminal(const std::string& terminal) {
  int results[2];
  if (::pipe(results) != 0) return 1;
  int master = -1;
  struct winsize size = {25, 80, 0, 0};
  pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    return 1;
  }
  if (child == 0) {
    ::close(results[0]);
    resultFd = results[1];
    ::setenv("TERM", terminal.c_str(), 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::_exit(platform::runOnTerminal(benchProgram));
  }
  ::close(results[1]);

  std::printf("TERM=%s\n", terminal.c_str());
  std::string start = readUntilQuiet(master);
  std::printf("  %-34s %6zu bytes\n", "start and first panel", start.size());

  TextScreen panelA;
  TextScreen panelB;
  drawPanel(panelA, false);
  drawPanel(panelB, true);

  TextScreen before = panelA;
  size_t typedTotal = 0;
  int typedMinimal = 0;
  constexpr int kTyped = 5;
  for (int i = 0; i < kTyped; ++i) {
    TextScreen after = before;
    after.putCharacters(after.cursorRow(), after.cursorColumn(), "X");
    after.setCursor(after.cursorRow(), after.cursorColumn() + 1);
    send(master, 'x');
    std::string sent = readUntilQuiet(master);
    Change change = minimalChange(before, after);
    typedTotal += sent.size();
    typedMinimal += change.minimalBytes;
    if (i == 0) report("typed character", sent.size(), change);
    before = after;
  }
  std::printf("  %-34s %6.1f bytes  minimal %.1f  ratio %.2f\n", "typed character, mean of 5",
              static_cast<double>(typedTotal) / kTyped, static_cast<double>(typedMinimal) / kTyped,
              static_cast<double>(typedTotal) / typedMinimal);

  send(master, 'p');
  report("panel switch A to B", readUntilQuiet(master).size(), minimalChange(before, panelB));
  send(master, 'a');
  report("panel switch B to A", readUntilQuiet(master).size(), minimalChange(panelB, panelA));

  send(master, 'i');
  readUntilQuiet(master, 100ms);
  size_t idleBytes = 0;
  auto end = std::chrono::steady_clock::now() + kIdle;
  while (std::chrono::steady_clock::now() < end) idleBytes += readUntilQuiet(master, 1000ms).size();
  send(master, 'r');
  std::string cpu;
  char c = 0;
  while (::read(results[0], &c, 1) == 1 && c != '\n') cpu += c;
  std::printf("  %-34s %s, %zu bytes sent\n", "10 s waiting for a key", cpu.c_str(), idleBytes);

  send(master, 'q');
  readUntilQuiet(master);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(master);
  ::close(results[0]);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> terminals(argv + 1, argv + argc);
  if (terminals.empty()) terminals = {"xterm-256color", "tmux-256color", "vt100"};
  int failures = 0;
  for (const std::string& terminal : terminals) failures += benchTerminal(terminal) != 0;
  return failures == 0 ? 0 : 1;
}
