// How much the real terminal costs, side by side for several terminal types: the bytes of the
// first screen, of a typed character and of a panel switch, and the wake-ups, CPU and output while
// a program waits for a key. Runs runOnTerminal on a pseudo-terminal; where dialog(1) is
// installed, its wait at a message box is measured the same way for comparison. Then the
// configurator's screens from the title to END's allocation questions, and the installer's from
// the files found to their actions, each step with the writes it took. Every figure is set
// against the least for the terminal (terminal_least.h), replayed on the emulator to show that it
// paints what it claims to.
//
//   terminal_bench [-i SECONDS] [TERM ...]   (default: 10 s idle; xterm-256color tmux-256color
//                                             screen linux vt100)
//
// BENCH_DUMP=1 writes to standard error the in-memory screens of the configurator's steps, the
// bytes of its first screen and of the second panel switch, and each step's bytes beside the
// least's.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/bench_configuration.h"
#include "bench/terminal_least.h"
#include "configurator/flow/configurator.h"
#include "installer/installer.h"
#include "platform/pc/cp437.h"
#include "platform/terminal/terminal_pc.h"
#include "platform/testing/memory_pc.h"
#include "tests/platform/terminal/ansi_terminal.h"

namespace {

using platform::Cell;
using platform::TextScreen;
using namespace std::chrono_literals;

constexpr int kFieldRow = 8;
constexpr int kFieldColumn = 30;
constexpr int kFieldWidth = 8;

// Two screens shaped like the configurator's panels: the same frame, different contents. As the
// field editor does, the panel goes into the display buffer and the field values are written
// through teletype output, all of which the terminal shows at the next key wait.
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
  int fieldColumn = second ? 34 : kFieldColumn;
  for (int i = 0; i < 12; ++i) {
    int row = 5 + i;
    std::string label =
        second ? "USERID " + std::to_string(i + 1) : "Setting number " + std::to_string(i);
    screen.putCharacters(row, second ? 6 : 4, label);
    screen.putCharacters(row, 22, fromUtf8("»»»»»»>"));
  }
  screen.putCharacters(20, 4,
                       second ? "F3=Menu  F5=Back  F7=Previous  F8=Next" : "F1=Help  F3=End");
  for (int i = 0; i < 12; ++i) screen.writeAt(5 + i, fieldColumn, fromUtf8("········"));
  screen.setCursor(kFieldRow, fieldColumn);
}

// A typed character, as the field editor handles it: the whole field written again with the
// character in it, and the cursor moved on.
void typeInField(TextScreen& screen) {
  int column = screen.cursorColumn();
  std::string field;
  for (int c = kFieldColumn; c < kFieldColumn + kFieldWidth; ++c)
    field += static_cast<char>(screen.at(kFieldRow, c).ch);
  field[static_cast<size_t>(column - kFieldColumn)] = 'X';
  screen.writeAt(kFieldRow, kFieldColumn, field);
  screen.setCursor(kFieldRow, column + 1);
}

int benchProgram(platform::Pc& pc) {
  TextScreen& screen = pc.screen();
  drawPanel(screen, false);
  for (;;) {
    platform::Key key = pc.waitKey();
    if (key.isChar('x')) {
      typeInField(screen);
    } else if (key.isChar('p')) {
      drawPanel(screen, true);
    } else if (key.isChar('a')) {
      drawPanel(screen, false);
    } else if (key.isChar('q')) {
      screen.clear();
      return 0;
    }
  }
}

// ---- the least a program must send -----------------------------------------------------------

struct Change {
  int cells = 0;
  int minimalBytes = 0;
};

int changedCells(const TextScreen& before, const TextScreen& after) {
  int cells = 0;
  for (int r = 1; r <= TextScreen::kRows; ++r)
    for (int c = 1; c <= TextScreen::kColumns; ++c) cells += !(before.at(r, c) == after.at(r, c));
  return cells;
}

// The least per terminal (bench::LeastBytes), each of its byte strings replayed on the emulator
// after the last: what the terminal then shows must be the screen, cell for cell.
class Least {
 public:
  explicit Least(const std::string& terminal) : name_(terminal) {
    if (!model_.load(terminal)) {
      faults_.push_back("no terminfo entry");
      return;
    }
    const auto& caps = model_.capabilities();
    emulator_.emplace(caps.bce, caps.xenl);
  }
  // From a terminal that may show anything.
  int start(const TextScreen& screen) { return replay(model_.start(shown_, screen), screen, true); }
  // One update: at a flush (the cursor stays where the output left it) or at a key wait.
  int change(const TextScreen& screen, bool placeCursor) {
    return replay(model_.change(shown_, screen, placeCursor), screen, placeCursor);
  }
  int replayed() const { return replayed_; }
  int bellBytes() const { return static_cast<int>(model_.bell().size()); }
  // The least bytes since the last call, for BENCH_DUMP.
  std::string takeSent() { return std::exchange(sent_, std::string()); }
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  int replay(const std::string& bytes, const TextScreen& screen, bool placeCursor) {
    if (!emulator_) return 0;
    const auto& caps = model_.capabilities();
    emulator_->feed(bytes);
    ++replayed_;
    std::string fault =
        emulator::firstDifference(*emulator_, screen, caps.colour, caps.am && !caps.xenl);
    if (fault.empty() && placeCursor && screen.cursorVisible() &&
        (emulator_->row() != screen.cursorRow() || emulator_->column() != screen.cursorColumn()))
      fault = "the cursor is not where the screen has it";
    if (fault.empty() && emulator_->problems().size() > problems_)
      fault = emulator_->problems()[problems_];
    problems_ = emulator_->problems().size();
    sent_ += bytes;
    if (!fault.empty() && faults_.size() < 5)
      faults_.push_back("update " + std::to_string(replayed_) + ": " + fault);
    return static_cast<int>(bytes.size());
  }

  std::string name_;
  bench::LeastBytes model_;
  bench::LeastBytes::Shown shown_;
  std::optional<emulator::AnsiTerminal> emulator_;
  int replayed_ = 0;
  size_t problems_ = 0;
  std::string sent_;
  std::vector<std::string> faults_;
};

// ---- the measuring side ----------------------------------------------------------------------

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

// What the kernel counts for a process: the times it blocked and woke again, and its CPU time.
struct ProcessCounters {
  long long wakeUps = 0;
  long long cpuNanoseconds = 0;
};

ProcessCounters counters(pid_t pid) {
  ProcessCounters result;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("voluntary_ctxt_switches:"))
      result.wakeUps = std::stoll(line.substr(line.find(':') + 1));
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  schedstat >> result.cpuNanoseconds;
  return result;
}

struct Idle {
  double wakeUpsPerSecond = 0;
  double cpuPercent = 0;
  size_t bytes = 0;
};

Idle measureIdle(int master, pid_t pid, std::chrono::seconds length) {
  readUntilQuiet(master, 200ms);
  ProcessCounters start = counters(pid);
  auto begin = std::chrono::steady_clock::now();
  size_t bytes = 0;
  auto end = begin + length;
  while (std::chrono::steady_clock::now() < end) bytes += readUntilQuiet(master, 1000ms).size();
  ProcessCounters stop = counters(pid);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  return {static_cast<double>(stop.wakeUps - start.wakeUps) / seconds,
          static_cast<double>(stop.cpuNanoseconds - start.cpuNanoseconds) / (seconds * 1e7), bytes};
}

// How the least byte strings fared on the emulator.
struct Replayed {
  int updates = 0;
  std::vector<std::string> faults;
};

struct Figures {
  std::string name;
  Replayed replayed;
  std::optional<std::pair<size_t, Change>> first;
  std::optional<std::pair<double, double>> typed;  // mean bytes, mean minimal
  std::optional<std::pair<size_t, Change>> switchAB;
  std::optional<std::pair<size_t, Change>> switchBA;
  Idle idle;
};

pid_t startOnPty(const std::string& terminal, int& master, const std::function<int()>& child) {
  struct winsize size = {25, 80, 0, 0};
  // What stdio holds would be written a second time by the child, onto the terminal.
  std::fflush(nullptr);
  pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    ::setenv("TERM", terminal.c_str(), 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::_exit(child());
  }
  return pid;
}

bool benchTerminal(const std::string& terminal, std::chrono::seconds idleLength, Figures& figures) {
  figures.name = terminal;
  int master = -1;
  pid_t child = startOnPty(terminal, master, [] { return platform::runOnTerminal(benchProgram); });
  if (child < 0) {
    std::perror("forkpty");
    return false;
  }

  TextScreen panelA;
  TextScreen panelB;
  drawPanel(panelA, false);
  drawPanel(panelB, true);
  // The terminal may show anything when the program starts.
  Least least(terminal);
  Change first{changedCells(TextScreen(), panelA), least.start(panelA)};
  figures.first = {readUntilQuiet(master).size(), first};

  TextScreen before = panelA;
  size_t typedTotal = 0;
  int typedMinimal = 0;
  constexpr int kTyped = 5;
  for (int i = 0; i < kTyped; ++i) {
    TextScreen after = before;
    typeInField(after);
    send(master, 'x');
    typedTotal += readUntilQuiet(master).size();
    typedMinimal += least.change(after, true);
    before = after;
  }
  figures.typed = {static_cast<double>(typedTotal) / kTyped,
                   static_cast<double>(typedMinimal) / kTyped};

  send(master, 'p');
  figures.switchAB = {readUntilQuiet(master).size(),
                      {changedCells(before, panelB), least.change(panelB, true)}};
  send(master, 'a');
  std::string switchBytes = readUntilQuiet(master);
  if (std::getenv("BENCH_DUMP")) std::fwrite(switchBytes.data(), 1, switchBytes.size(), stderr);
  figures.switchBA = {switchBytes.size(),
                      {changedCells(panelB, panelA), least.change(panelA, true)}};
  figures.replayed = {least.replayed(), least.faults()};

  figures.idle = measureIdle(master, child, idleLength);

  send(master, 'q');
  readUntilQuiet(master);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(master);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// dialog(1) waiting at a message box, for comparison.
bool benchDialog(std::chrono::seconds idleLength, Figures& figures) {
  figures.name = "dialog(1)";
  int master = -1;
  pid_t child = startOnPty("xterm-256color", master, [] {
    ::execlp("dialog", "dialog", "--msgbox", "Waiting for a key.", "6", "30",
             static_cast<char*>(nullptr));
    return 127;
  });
  if (child < 0) return false;
  readUntilQuiet(master, 500ms);
  figures.idle = measureIdle(master, child, idleLength);
  ::kill(child, SIGTERM);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(master);
  return true;
}

// ---- the configurator's own screens ------------------------------------------------------------

// The same keys run on an in-memory PC give the screens the terminal should show: the screen at
// each flush (a banner before a slow step) and at each key wait, for the least of each step.
class RecordingPc : public platform::Pc {
 public:
  RecordingPc(platform::Dos dos, const std::vector<platform::Key>& keys)
      : Pc(std::move(dos)), keys_(keys.begin(), keys.end()) {
    screen_.setFlushListener([this] { updates.push_back({screen_, false, takeBeeps()}); });
  }
  platform::Key poll() override {
    atWait.push_back(screen_);
    waits.push_back(updates.size());
    updates.push_back({screen_, true, takeBeeps()});
    if (keys_.empty()) throw std::runtime_error("end of the keys");
    platform::Key key = keys_.front();
    keys_.pop_front();
    return key;
  }
  // A bell goes to the terminal with the next update.
  void beep() override { ++beeps_; }
  std::vector<TextScreen> atWait;
  struct Update {
    TextScreen screen;
    bool wait;  // at a key wait, where the cursor is placed
    int beeps;  // rung since the update before
  };
  std::vector<Update> updates;
  std::vector<size_t> waits;  // the update of each key wait

 private:
  int takeBeeps() { return std::exchange(beeps_, 0); }
  std::deque<platform::Key> keys_;
  int beeps_ = 0;
};

// What a terminal sends for the key; the decoder knows these forms under every entry.
std::string keyBytes(platform::Key key) {
  using namespace platform;
  if (key.isChar())
    return key.code == ch::Enter ? "\r" : std::string(1, static_cast<char>(key.code));
  if (key.code >= scan::F1 && key.code < scan::F1 + 4)
    return std::string("\x1bO") + static_cast<char>('P' + key.code - scan::F1);
  static const int kLater[] = {15, 17, 18, 19, 20, 21};  // F5 to F10
  if (key.code >= scan::F1 + 4 && key.code <= scan::F10)
    return "\x1b[" + std::to_string(kLater[key.code - scan::F1 - 4]) + "~";
  switch (key.code) {
    case scan::Up:
      return "\x1b[A";
    case scan::Down:
      return "\x1b[B";
    case scan::ShiftTab:
      return "\x1b[Z";
    default:
      return "";
  }
}

struct ScreenStep {
  std::string name;       // empty: measured, but not shown on its own
  std::string keys;       // a key script, as the in-memory PC reads it
  bool question = false;  // one of END's allocation questions answered and the next one asked
};

// From the title to END: the menu, the system configuration and a field error on it, the user
// selection of 20, a list of 26 minidisks, a renamed user whose 20 minidisks END then offers to
// allocate, one question each.
// One program driven through its screens: its keys, the drives it starts on, and how it runs.
struct Tour {
  std::string title;  // the table's
  std::string firstScreen;
  std::vector<ScreenStep> steps;
  // Makes drives A: and C: in the folder, as the program is to find them.
  std::function<bool(const std::filesystem::path&)> makeDrives;
  std::function<int(platform::Pc&)> program;
};

std::vector<ScreenStep> configuratorSteps();
bool makeDrive(const std::filesystem::path& folder);

Tour configuratorTour() {
  Tour tour;
  tour.title = "The configurator's screens";
  tour.firstScreen = "title (first screen)";
  tour.steps = configuratorSteps();
  tour.makeDrives = [](const std::filesystem::path& folder) {
    static std::filesystem::path made;  // made once with krvacon import, then copied
    if (made.empty()) {
      made = folder.parent_path() / "configured";
      if (!makeDrive(made / "C")) return false;
    }
    std::filesystem::copy(made, folder, std::filesystem::copy_options::recursive);
    return true;
  };
  tour.program = [](platform::Pc& pc) { return flow::runConfigurator(pc); };
  return tour;
}

std::vector<ScreenStep> configuratorSteps() {
  std::vector<ScreenStep> steps = {
      {"title to password panel", "{Enter}"},
      {"", "QUARTZ"},
      {"password to menu", "{Enter}"},
      {"", "1"},
      {"menu to system configuration", "{Enter}"},
      {"", "Z"},
      {"field error message", "{Enter}"},
      {"system configuration to menu", "{F3}"},
      {"", "3"},
      {"menu to user selection of 20", "{Enter}"},
      {"", "{Tab}"},
      {"user selection to user functions", "{Enter}"},
      {"", "2"},
      {"user functions to 26 minidisks", "{Enter}"},
      {"minidisk list to menu", "{F3}"},
      {"", "3{Enter}{Tab}{Tab}{Enter}1{Enter}RENAMED {Enter}{F3}6"},
      {"END: are you sure", "{Enter}"},
      {"END: first allocation question", "y"},
  };
  for (int i = 2; i <= 20; ++i) steps.push_back({i == 20 ? "END: question 20" : "", "n", true});
  steps.push_back({"END: return to the configurator?", "n"});
  return steps;
}

struct StepFigures {
  std::string name;
  bool question = false;
  size_t bytes = 0;
  long long writes = 0;
  Change least;
};

long long writeCalls(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string line;
  while (std::getline(io, line))
    if (line.starts_with("syscw:")) return std::stoll(line.substr(6));
  return 0;
}

// A drive with 20 users: the first with 26 minidisks, the second with 20, the others with one.
bool makeDrive(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::vector<int> minidisks(20, 1);
  minidisks[0] = 26;
  minidisks[1] = 20;
  std::ofstream(folder / "config.json") << bench::configurationJson(minidisks);
  for (const char* file : bench::kSystemFiles) std::ofstream(folder / file).put('x');
  std::string command = "cd '" + folder.string() +
                        "' && KORVA_DRIVE_C=. KRVACON_PASSWORD=quartz '" + KORVA_KRVACON +
                        "' import config.json >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// A diskette with the installer's message and a C: with three of the product files: the
// installer lists them, a rename is refused and then made, one file is replaced and one saved.
Tour installerTour() {
  Tour tour;
  tour.title = "The installer's screens";
  tour.firstScreen = "first screen: files found";
  tour.steps = {
      {"to the list of existing files", "{Enter}"},
      {"list to the rename dialog", "{F2}"},
      {"", "tws.100"},
      {"a name refused", "{Enter}"},
      {"", "cfg.old"},
      {"renamed: the list again", "{Enter}"},
      {"replace the next file", "{F3}"},
      {"to the question still left", "{Enter}"},
      {"save the last file", "{F1}"},
  };
  tour.makeDrives = [](const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "A");
    std::filesystem::create_directories(folder / "C");
    std::ofstream(folder / "A" / "TKRVAHD.MSG") << "\r\n  KORVA installation diskette\r\n";
    std::ofstream(folder / "C" / "CONFIG.1KR") << "the user's configuration";
    std::ofstream(folder / "C" / "KRVACON.EXE") << "old configurator";
    std::ofstream(folder / "C" / "KN.1KR") << "old nucleus";
    return true;
  };
  tour.program = [](platform::Pc& pc) { return installer::run(pc); };
  return tour;
}

struct ConfiguratorFigures {
  std::string name;
  Replayed replayed;
  std::optional<std::pair<size_t, Change>> first;
  std::vector<StepFigures> steps;
};

bool benchTour(const std::string& terminal, const Tour& tour, const std::filesystem::path& scratch,
               ConfiguratorFigures& figures) {
  figures.name = terminal;
  const std::vector<ScreenStep>& steps = tour.steps;
  std::vector<platform::Key> keys;
  std::vector<size_t> ends;  // keys consumed at the end of each step
  for (const ScreenStep& step : steps) {
    for (platform::Key key : platform::parseKeyScript(step.keys)) keys.push_back(key);
    ends.push_back(keys.size());
  }

  // The in-memory run and the terminal's, each on drives of its own.
  const std::filesystem::path copy = scratch / "memory";
  const std::filesystem::path drive = scratch / "terminal";
  for (const auto& folder : {copy, drive}) {
    std::filesystem::remove_all(folder);
    if (!tour.makeDrives(folder)) return false;
  }
  platform::Dos::Folders folders;
  folders[0] = copy / "A";
  folders[2] = copy / "C";
  RecordingPc memory(platform::Dos(folders), keys);
  try {
    tour.program(memory);
  } catch (const std::runtime_error&) {
    // the end of the keys
  }
  std::filesystem::remove_all(copy);
  if (std::getenv("BENCH_DUMP"))
    for (size_t i = 0; i < steps.size(); ++i)
      std::fprintf(stderr, "after %s:\n%s", steps[i].keys.c_str(),
                   memory.atWait[std::min(ends[i], memory.atWait.size() - 1)].dump().c_str());
  if (memory.atWait.size() < keys.size() + 1) {
    std::fprintf(stderr, "the in-memory run stopped after %zu keys\n", memory.atWait.size());
    return false;
  }

  int master = -1;
  pid_t child = startOnPty(terminal, master, [&drive, &tour] {
    ::setenv("KORVA_DRIVE_A", (drive / "A").c_str(), 1);
    ::setenv("KORVA_DRIVE_C", (drive / "C").c_str(), 1);
    if (::chdir((drive / "C").c_str()) != 0) return 127;
    return platform::runOnTerminal(tour.program);
  });
  if (child < 0) return false;
  // The least of a step: every update the program must show on the way, each after the last.
  Least least(terminal);
  auto leastThrough = [&](size_t firstUpdate, size_t lastUpdate) {
    int bytes = 0;
    for (size_t u = firstUpdate; u <= lastUpdate; ++u)
      bytes += (u == 0 ? least.start(memory.updates[u].screen)
                       : least.change(memory.updates[u].screen, memory.updates[u].wait)) +
               memory.updates[u].beeps * least.bellBytes();
    return bytes;
  };
  Change first{changedCells(TextScreen(), memory.atWait[0]), leastThrough(0, memory.waits[0])};
  std::string firstBytes = readUntilQuiet(master);
  if (std::getenv("BENCH_DUMP")) std::fwrite(firstBytes.data(), 1, firstBytes.size(), stderr);
  figures.first = {firstBytes.size(), first};

  size_t start = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    long long writesBefore = writeCalls(child);
    StepFigures step;
    step.name = steps[i].name;
    step.question = steps[i].question;
    std::string sent;
    for (size_t k = start; k < ends[i]; ++k) {
      std::string bytes = keyBytes(keys[k]);
      if (::write(master, bytes.data(), bytes.size()) < 0) std::perror("write to the terminal");
      sent += readUntilQuiet(master, 150ms);
    }
    step.bytes = sent.size();
    step.writes = writeCalls(child) - writesBefore;
    step.least = {changedCells(memory.atWait[start], memory.atWait[ends[i]]),
                  leastThrough(memory.waits[start] + 1, memory.waits[ends[i]])};
    if (std::getenv("BENCH_DUMP"))
      std::fprintf(stderr, "\n=== %s\n--- sent\n%s\n--- least\n%s\n", steps[i].keys.c_str(),
                   sent.c_str(), least.takeSent().c_str());
    figures.steps.push_back(step);
    start = ends[i];
  }
  figures.replayed = {least.replayed(), least.faults()};
  ::kill(child, SIGTERM);
  readUntilQuiet(master, 200ms);
  ::waitpid(child, nullptr, 0);
  ::close(master);
  std::filesystem::remove_all(drive);
  return true;
}

// Each least byte string was replayed on the emulator after the one before it; a fault there
// means the least is no least at all, and the bench fails.
bool printReplays(const std::string& name, const Replayed& replayed) {
  if (replayed.faults.empty()) {
    std::printf("  %s: the %d least updates replayed show every cell right\n", name.c_str(),
                replayed.updates);
    return true;
  }
  for (const std::string& fault : replayed.faults)
    std::printf("  %s: LEAST REPLAYED WRONG, %s\n", name.c_str(), fault.c_str());
  return false;
}

void printTourTable(const Tour& tour, const std::vector<ConfiguratorFigures>& all) {
  std::printf("\n%s, bytes / least (and writes to the terminal):\n", tour.title.c_str());
  std::printf("%-38s", "");
  for (const auto& f : all) std::printf(" %22s", f.name.c_str());
  std::printf("\n%-38s", tour.firstScreen.c_str());
  for (const auto& f : all) {
    char cell[64];
    std::snprintf(cell, sizeof cell, "%zu / %d", f.first->first, f.first->second.minimalBytes);
    std::printf(" %22s", cell);
  }
  std::printf("\n");
  if (all.empty()) return;
  for (size_t i = 0; i < all.front().steps.size(); ++i) {
    if (all.front().steps[i].name.empty()) continue;
    std::printf("%-38s", all.front().steps[i].name.c_str());
    for (const auto& f : all) {
      const StepFigures& step = f.steps[i];
      char cell[64];
      std::snprintf(cell, sizeof cell, "%zu / %d (%lld)", step.bytes, step.least.minimalBytes,
                    step.writes);
      std::printf(" %22s", cell);
    }
    std::printf("\n");
  }
  // The questions after the first, as one: each should be one update.
  const bool questions = std::any_of(all.front().steps.begin(), all.front().steps.end(),
                                     [](const StepFigures& step) { return step.question; });
  if (questions) {
    std::printf("%-38s", "END: questions 2 to 20, mean");
    for (const auto& f : all) {
      double bytes = 0, least = 0, writes = 0;
      int count = 0;
      for (const StepFigures& step : f.steps) {
        if (!step.question) continue;
        bytes += static_cast<double>(step.bytes);
        least += step.least.minimalBytes;
        writes += static_cast<double>(step.writes);
        ++count;
      }
      char cell[64];
      std::snprintf(cell, sizeof cell, "%.0f / %.0f (%.1f)", bytes / count, least / count,
                    writes / count);
      std::printf(" %22s", cell);
    }
    std::printf("\n");
  }
  // Every key of the tour, the first screen included, and the step furthest from its least.
  std::printf("%-38s", "all screens, bytes / least");
  for (const auto& f : all) {
    size_t bytes = f.first->first;
    long long least = f.first->second.minimalBytes;
    for (const StepFigures& step : f.steps) {
      bytes += step.bytes;
      least += step.least.minimalBytes;
    }
    char cell[64];
    std::snprintf(cell, sizeof cell, "%zu / %lld = %.3f", bytes, least,
                  static_cast<double>(bytes) / static_cast<double>(least));
    std::printf(" %22s", cell);
  }
  std::printf("\n%-38s", "worst step, bytes / least");
  for (const auto& f : all) {
    double worst = static_cast<double>(f.first->first) / f.first->second.minimalBytes;
    for (const StepFigures& step : f.steps)
      if (step.least.minimalBytes > 0)
        worst = std::max(worst, static_cast<double>(step.bytes) / step.least.minimalBytes);
    std::printf(" %22.3f", worst);
  }
  std::printf("\n");
}

bool onPath(const char* program) {
  std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::string bytesAgainstMinimal(const std::optional<std::pair<size_t, Change>>& figure) {
  if (!figure) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%zu / %d", figure->first, figure->second.minimalBytes);
  return text;
}

void printTable(const std::vector<Figures>& all) {
  auto row = [&](const char* what, const std::function<std::string(const Figures&)>& cell) {
    std::printf("%-38s", what);
    for (const Figures& figures : all) std::printf(" %16s", cell(figures).c_str());
    std::printf("\n");
  };
  auto number = [](const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return std::string(text);
  };
  row("", [](const Figures& f) { return f.name; });
  row("first screen, bytes / least", [](const Figures& f) { return bytesAgainstMinimal(f.first); });
  row("typed character, bytes / least", [&](const Figures& f) {
    return f.typed ? number("%.1f", f.typed->first) + " / " + number("%.1f", f.typed->second)
                   : std::string("-");
  });
  row("panel switch A to B, bytes / least",
      [](const Figures& f) { return bytesAgainstMinimal(f.switchAB); });
  row("panel switch B to A, bytes / least",
      [](const Figures& f) { return bytesAgainstMinimal(f.switchBA); });
  row("  (cells changed A to B, B to A)", [](const Figures& f) {
    return f.switchAB ? std::to_string(f.switchAB->second.cells) + ", " +
                            std::to_string(f.switchBA->second.cells)
                      : std::string("-");
  });
  row("waiting: wake-ups per second",
      [&](const Figures& f) { return number("%.1f", f.idle.wakeUpsPerSecond); });
  row("waiting: CPU (% of one core)",
      [&](const Figures& f) { return number("%.2f", f.idle.cpuPercent); });
  row("waiting: bytes sent", [](const Figures& f) { return std::to_string(f.idle.bytes); });
}

}  // namespace

int main(int argc, char** argv) {
  std::chrono::seconds idleLength = 10s;
  std::vector<std::string> terminals;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "-i" && i + 1 < argc) {
      idleLength = std::chrono::seconds(std::max(1, std::atoi(argv[++i])));
    } else {
      terminals.push_back(argument);
    }
  }
  if (terminals.empty())
    terminals = {"xterm-256color", "tmux-256color", "screen", "linux", "vt100"};

  std::vector<Figures> all;
  int failures = 0;
  for (const std::string& terminal : terminals) {
    std::fprintf(stderr, "measuring TERM=%s ...\n", terminal.c_str());
    Figures figures;
    failures += !benchTerminal(terminal, idleLength, figures);
    all.push_back(figures);
  }
  if (onPath("dialog")) {
    std::fprintf(stderr, "measuring dialog(1) ...\n");
    Figures figures;
    if (benchDialog(idleLength, figures)) all.push_back(figures);
  }
  std::printf("Waiting measured over %lld s.\n", static_cast<long long>(idleLength.count()));
  printTable(all);
  std::printf("The least, replayed on the emulator:\n");
  for (const Figures& figures : all)
    if (figures.first) failures += !printReplays(figures.name, figures.replayed);

  char pattern[] = "/tmp/terminal-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  for (const Tour& tour : {configuratorTour(), installerTour()}) {
    std::vector<ConfiguratorFigures> screens;
    for (const std::string& terminal : terminals) {
      std::fprintf(stderr, "measuring %s under TERM=%s ...\n", tour.title.c_str(),
                   terminal.c_str());
      ConfiguratorFigures figures;
      if (benchTour(terminal, tour, pattern, figures)) {
        screens.push_back(figures);
      } else {
        ++failures;
      }
    }
    printTourTable(tour, screens);
    std::printf("The least, replayed on the emulator:\n");
    for (const ConfiguratorFigures& figures : screens)
      failures += !printReplays(figures.name, figures.replayed);
  }
  std::filesystem::remove_all(pattern);
  return failures == 0 ? 0 : 1;
}
