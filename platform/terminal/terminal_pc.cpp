#include "platform/terminal/terminal_pc.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/cli/control_escape.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/signals.h"
#include "platform/terminal/curses_library.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_paint.h"
#include "platform/terminal/terminal_text.h"
#include "platform/terminal/terminfo.h"

namespace platform {
namespace {

// State the signal handlers reach; only one terminal is running at a time.
volatile sig_atomic_t gTerminationSignal = 0;
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gContinued = 0;
volatile sig_atomic_t gStopAsked = 0;
int gWakeFd = -1;  // write end of the self-pipe that wakes a waiting poll
int gTerminalFd = STDOUT_FILENO;
char gResetBytes[512];
size_t gResetLength = 0;
struct termios gShellModes;
bool gHaveShellModes = false;
// Made when the terminal first starts, not at every start of the program (--version's too).
// A handler reaches it only once it has been made: the handlers are installed through it.
posix::SignalHandlers& handlers() {
  static posix::SignalHandlers installed;
  return installed;
}

void wakePoll() {
  if (gWakeFd >= 0) {
    char byte = 1;
    if (::write(gWakeFd, &byte, 1) < 0) {
      // A full pipe already wakes the poll.
    }
  }
}

extern "C" void onTerminationSignal(int signalNumber) {
  int savedErrno = errno;
  gTerminationSignal = signalNumber;
  wakePoll();
  errno = savedErrno;
}

extern "C" void onResize(int) {
  int savedErrno = errno;
  gResized = 1;
  wakePoll();
  errno = savedErrno;
}

// Ctrl+Z: the program leaves the screen and stops from its loop (see suspend), where it may
// call what it needs; a handler could only stop it with the terminal still the program's.
extern "C" void onStop(int) {
  int savedErrno = errno;
  gStopAsked = 1;
  wakePoll();
  errno = savedErrno;
}

// After a stop made elsewhere (SIGSTOP) the terminal may show anything: everything is sent
// again, at the size the terminal has now.
extern "C" void onContinue(int) {
  int savedErrno = errno;
  gContinued = 1;
  gResized = 1;
  wakePoll();
  errno = savedErrno;
}

// Only async-signal-safe calls: the reset string was prepared when the terminal started.
extern "C" void onFatalSignal(int signalNumber) {
  // Nothing more can be done on the way down if this fails.
  posix::writeAll(gTerminalFd, std::string_view(gResetBytes, gResetLength));
  if (gHaveShellModes) ::tcsetattr(gTerminalFd, TCSANOW, &gShellModes);
  handlers().resend(signalNumber);
}

std::string* gCollecting = nullptr;
int collectByte(int c) {
  gCollecting->push_back(static_cast<char>(c));
  return c;
}

// A capability's string with its padding worked out, ready to write(2).
std::string capabilityBytes(const char* text) {
  std::string bytes;
  if (text == nullptr) return bytes;
  gCollecting = &bytes;
  curses::library().tputs(text, 1, collectByte);
  gCollecting = nullptr;
  return bytes;
}

const char* capability(const char* name) {
  return terminfo::string(name);
}

// Our own sequences go straight to the terminal: putp would queue them in stdio, behind what curses
// writes, and send them far too late. A terminal that has gone away shows up at the next read.
void writeToTerminal(std::string_view bytes) {
  posix::writeAll(gTerminalFd, bytes);
}

KeyDecoder::Time now() {
  return std::chrono::duration_cast<KeyDecoder::Time>(
      std::chrono::steady_clock::now().time_since_epoch());
}

struct TerminalUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string terminalName() {
  const char* type = std::getenv("TERM");
  return type ? type : "not set";
}

// Why the terminal cannot be used, when terminfo cannot even load its entry.
std::string refusal(terminfo::Load load) {
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') return "cannot use the terminal: TERM is not set";
  std::string why = "cannot use the terminal (TERM=" + std::string(type) + "): ";
  switch (load) {
    case terminfo::Load::HardCopy:
      return why + "it is a printing terminal";
    case terminfo::Load::NoDatabase:
      return why + "no terminfo database was found";
    default:
      return why + "there is no terminfo entry for it";
  }
}

// The one line left on the terminal when a signal ends the program.
std::string signalReason(int signalNumber) {
  switch (signalNumber) {
    case SIGINT:
      return "interrupted (SIGINT)";
    case SIGTERM:
      return "terminated (SIGTERM)";
    case SIGHUP:
      return "the terminal went away (SIGHUP)";
    default:
      // SIGIO under the name kill -l and the manuals give it, not its other name SIGPOLL.
      if (const char* name = signalNumber == SIGIO ? "IO" : sigabbrev_np(signalNumber))
        return "ended by signal " + std::to_string(signalNumber) + " (SIG" + name + ")";
      return "ended by signal " + std::to_string(signalNumber);
  }
}

class TerminalPc : public Pc {
 public:
  explicit TerminalPc(Dos dos);
  ~TerminalPc() override { finish(); }

  Key poll() override;
  void beep() override;
  uint8_t equipmentFlags() const override { return colour_ ? 0x20 : 0x30; }

  // Puts the terminal back and, unless told not to, prints what the program left on the screen.
  // Idempotent.
  void finish(bool printScreen = true);

 private:
  void installSignalHandlers();
  void restoreSignalHandlers();
  void throwIfTerminated() const;
  void followTerminalSize();
  // Ctrl+Z: gives the terminal back to the shell as it was, stops, and takes it again on fg.
  // Where there is no job control the stop does not happen and the screen comes back at once.
  void suspend();
  // Shows the screen as it is now: follows a resize that was signalled, then draws what changed.
  // The cursor is placed only when the program is about to wait for a key: teletype output on
  // its way leaves it where the output ended, which is where the next output goes.
  void present(bool placeCursor);
  void draw(bool placeCursor);
  // The next decoded key; keys typed while the screen is hidden are dropped.
  Key nextKey();
  // Blocks until input, a signal, or (timeoutMs >= 0) the time-out.
  void waitForInput(int timeoutMs);

  SCREEN* terminal_ = nullptr;
  bool drawing_ = false;
  bool finished_ = false;
  bool utf8_ = true;
  bool colour_ = false;
  posix::Descriptor wakeRead_;  // the self-pipe that wakes a waiting poll
  posix::Descriptor wakeWrite_;

  // Knows what the terminal shows, so a poll sends only what changed.
  std::optional<TerminalPainter> painter_;
  std::string civis_;
  std::string cnorm_;
  bool cursorKnown_ = false;
  bool cursorShown_ = false;
  bool blockShown_ = false;
  bool shapeKnown_ = false;  // what the cursor's shape is on the terminal

  int rows_ = -1;
  int columns_ = -1;
  bool tooSmall_ = false;

  std::string blockCursor_;  // DECSCUSR through Ss, where terminfo has it
  std::string underlineCursor_;
  std::string resetCursor_;  // Se
  // Sent at the end where the terminal has no alternate screen: there the last panel would
  // otherwise stay on the terminal, with the shell's prompt written over it.
  std::string clearWithoutAlternateScreen_;

  // Made at the first key wait, once the first screen is out.
  std::optional<KeyDecoder> decoder_;
  KeyDecoder& decoder();
  bool inputClosed_ = false;
};

TerminalPc::TerminalPc(Dos dos) : Pc(std::move(dos)) {
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;

  // Curses would refuse a terminal terminfo does not know without saying why; a terminal that
  // cannot place the cursor (dumb, a printing terminal) would smear the panels along one line.
  bool addressable = false;
  if (terminfo::Load load = terminfo::withEntry(
          std::getenv("TERM"), [&] { addressable = capability("cup") != nullptr; });
      load != terminfo::Load::Loaded)
    throw TerminalUnavailable(refusal(load));
  if (!addressable)
    throw TerminalUnavailable("cannot use the terminal (TERM=" + terminalName() +
                              "): it cannot move the cursor (its terminfo entry has no cup)");

  gHaveShellModes = ::tcgetattr(gTerminalFd, &gShellModes) == 0;
  // Before curses starts: it then leaves SIGINT, SIGTERM, SIGTSTP and SIGWINCH to these handlers
  // instead of installing its own (which would end the program from inside a signal handler, or
  // leave the screen and come back to it blank when the stop does not happen).
  installSignalHandlers();
  const curses::Library& library = curses::library();
  terminal_ = library.newterm(nullptr, stdout, stdin);
  if (terminal_ == nullptr) {
    restoreSignalHandlers();
    throw TerminalUnavailable(refusal(terminfo::Load::NoEntry));
  }
  library.cbreak();
  library.noecho();
  library.nonl();
  library.intrflush(*library.stdscr, FALSE);
  // Keys are read from the descriptor here, never through curses, so curses must not look at
  // the input while it updates the screen.
  library.typeahead(-1);
  // ^S and ^Q are keys for the program, not flow control; ^V is a key too. Interrupt and
  // suspend stay with the terminal: they arrive as signals.
  struct termios modes;
  if (::tcgetattr(gTerminalFd, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    modes.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
    ::tcsetattr(gTerminalFd, TCSANOW, &modes);
  }
  library.def_prog_mode();

  // Curses sends what starts the terminal (the alternate screen, modes) with its first update;
  // the cells are then painted here, not by curses.
  library.doupdate();
  TerminalCapabilities capabilities = currentTerminalCapabilities(library.has_colors());
  colour_ = capabilities.colour;
  painter_.emplace(std::move(capabilities), utf8_);
  civis_ = capabilityBytes(capability("civis"));
  cnorm_ = capabilityBytes(capability("cnorm"));

  // The application keypad mode is what terminfo's key strings describe (see decoder()).
  writeToTerminal(capabilityBytes(capability("smkx")));

  if (const char* ss = capability("Ss"); ss != nullptr && capability("Se") != nullptr) {
    blockCursor_ = capabilityBytes(library.tiparm(ss, 2));
    underlineCursor_ = capabilityBytes(library.tiparm(ss, 4));
    resetCursor_ = capabilityBytes(capability("Se"));
  }

  const char* smcup = capability("smcup");
  const char* rmcup = capability("rmcup");
  if (smcup == nullptr || *smcup == '\0' || rmcup == nullptr || *rmcup == '\0')
    clearWithoutAlternateScreen_ = capabilityBytes(capability("clear"));

  std::string reset = capabilityBytes(capability("sgr0")) + capabilityBytes(capability("cnorm")) +
                      resetCursor_ + capabilityBytes(capability("rmkx")) +
                      capabilityBytes(capability("rmcup"));
  gResetLength = std::min(reset.size(), sizeof gResetBytes);
  std::memcpy(gResetBytes, reset.data(), gResetLength);

  followTerminalSize();
  screen_.setFlushListener([this] { present(/*placeCursor=*/false); });
}

KeyDecoder& TerminalPc::decoder() {
  if (!decoder_)
    decoder_.emplace(currentTerminalKeySequences(), utf8_,
                     escapeDelayFromEnvironment(std::getenv("ESCDELAY")));
  return *decoder_;
}

void TerminalPc::installSignalHandlers() {
  if (int ends[2]; ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead_.reset(ends[0]);
    wakeWrite_.reset(ends[1]);
  }
  gWakeFd = wakeWrite_.get();
  gTerminationSignal = 0;

  handlers().install(posix::kEndingSignals, onTerminationSignal);
  handlers().install(posix::kCrashSignals, onFatalSignal);
  // A resize reaches the waiting poll through the self-pipe too (curses only notices one while
  // it reads keys itself, which it never does here).
  gResized = 0;
  gContinued = 0;
  gStopAsked = 0;
  handlers().install(SIGWINCH, onResize, SA_RESTART);
  handlers().install(SIGCONT, onContinue, SA_RESTART);
  handlers().install(SIGTSTP, onStop, SA_RESTART);
}

void TerminalPc::restoreSignalHandlers() {
  handlers().restore();
  gWakeFd = -1;
  wakeRead_.reset();
  wakeWrite_.reset();
}

void TerminalPc::finish(bool printScreen) {
  if (finished_) return;
  finished_ = true;
  screen_.setFlushListener(nullptr);
  writeToTerminal(resetCursor_);
  writeToTerminal(capabilityBytes(capability("rmkx")));
  const curses::Library& library = curses::library();
  library.curs_set(1);
  library.endwin();
  library.delscreen(terminal_);
  terminal_ = nullptr;
  restoreSignalHandlers();
  std::fflush(stdout);
  writeToTerminal(clearWithoutAlternateScreen_);

  // The alternate screen is gone now (where there is none, the terminal was cleared, and what
  // follows comes back on the rows it had); what the program left on the PC's screen (a stop
  // notice, a fatal message) is printed where it stays readable.
  if (!printScreen) return;
  std::string text = textLeftOnScreen(screen_, utf8_);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void TerminalPc::throwIfTerminated() const {
  if (int signalNumber = gTerminationSignal) throw Terminated(signalNumber);
  if (inputClosed_) throw Terminated(SIGHUP);
}

void TerminalPc::followTerminalSize() {
  gResized = 0;
  const curses::Library& library = curses::library();
  int height = *library.LINES;
  int width = *library.COLS;
  struct winsize size {};
  if (::ioctl(gTerminalFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    height = size.ws_row;
    width = size.ws_col;
  }
  if (height == rows_ && width == columns_) return;
  rows_ = height;
  columns_ = width;
  if (height != *library.LINES || width != *library.COLS) library.resizeterm(height, width);

  // Everything is sent again: after a resize nobody knows what the terminal still shows.
  painter_->forget();
  painter_->setTerminalRows(height);
  cursorKnown_ = false;
  shapeKnown_ = false;
  tooSmall_ = height < TextScreen::kRows || width < TextScreen::kColumns;
  if (tooSmall_) {
    std::string request = "Please enlarge the terminal to 80 x 25 (it is " + std::to_string(width) +
                          " x " + std::to_string(height) + ")";
    request.resize(std::min(request.size(), static_cast<size_t>(width)));
    writeToTerminal(capabilityBytes(capability("sgr0")) + capabilityBytes(capability("clear")) +
                    request + civis_);
  }
}

void TerminalPc::suspend() {
  gStopAsked = 0;
  // The shell gets its terminal as it gave it: cursor shown, normal keypad, its screen, its modes.
  writeToTerminal(capabilityBytes(capability("sgr0")) + cnorm_ + resetCursor_ +
                  capabilityBytes(capability("rmkx")));
  curses::library().endwin();
  std::fflush(stdout);
  posix::stopAsTheDefaultWould();
  // Back (after fg, or at once where the stop was dropped): the program's modes and its screen,
  // which curses puts up blank, then every cell again.
  curses::library().doupdate();
  writeToTerminal(capabilityBytes(capability("smkx")));
  gContinued = 0;
  gResized = 1;
  rows_ = columns_ = -1;
  painter_->forget();
  cursorKnown_ = false;
}

void TerminalPc::present(bool placeCursor) {
  // A flush from inside a draw (nothing does that) would re-enter it.
  if (finished_ || drawing_) return;
  drawing_ = true;
  if (gStopAsked) suspend();
  if (gContinued) {
    gContinued = 0;
    painter_->forget();
    cursorKnown_ = false;
    shapeKnown_ = false;
  }
  if (gResized) followTerminalSize();
  draw(placeCursor);
  drawing_ = false;
}

void TerminalPc::draw(bool placeCursor) {
  if (tooSmall_) return;
  std::string out;
  painter_->paint(screen_, out);
  if (placeCursor) {
    bool visible = screen_.cursorVisible();
    bool block = screen_.cursorShape().isBlock();
    if (visible) painter_->moveCursor(screen_.cursorRow(), screen_.cursorColumn(), out);
    if (!cursorKnown_ || visible != cursorShown_) out += visible ? cnorm_ : civis_;
    // The shape stays while the cursor is hidden: it is sent only when it changes.
    if (visible && !blockCursor_.empty() && (!shapeKnown_ || block != blockShown_)) {
      out += block ? blockCursor_ : underlineCursor_;
      blockShown_ = block;
      shapeKnown_ = true;
    }
    cursorKnown_ = true;
    cursorShown_ = visible;
  }
  writeToTerminal(out);
}

void TerminalPc::waitForInput(int timeoutMs) {
  struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
  int ready = ::poll(fds, wakeRead_.open() ? 2 : 1, timeoutMs);
  if (ready <= 0) return;  // nothing, or a signal (EINTR): the caller looks at both
  if (fds[1].revents & POLLIN) {
    char drain[64];
    while (::read(wakeRead_.get(), drain, sizeof drain) > 0) {
    }
  }
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char bytes[256];
    ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
      decoder().feed(std::string_view(bytes, static_cast<size_t>(n)), now());
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The terminal has gone away: without this every poll would return at once, for ever.
      inputClosed_ = true;
    }
  }
}

Key TerminalPc::nextKey() {
  for (;;) {
    Key key = decoder().next(now());
    if (key.none() || !tooSmall_) return key;
  }
}

Key TerminalPc::poll() {
  throwIfTerminated();
  present(/*placeCursor=*/true);
  if (Key key = nextKey()) return key;

  int timeoutMs = -1;
  if (auto deadline = decoder().deadline()) {
    auto left = (*deadline - now()).count();
    timeoutMs = static_cast<int>(std::clamp<long long>(left, 0, 60'000));
  }
  waitForInput(timeoutMs);
  throwIfTerminated();
  present(/*placeCursor=*/true);
  return nextKey();
}

void TerminalPc::beep() {
  curses::library().beep();
}

}  // namespace

int runOnTerminal(const std::function<int(Pc&)>& program,
                  const std::function<std::string()>& signalNote) {
  return curses::runOnTerminalWith(curses::kLibraryName, program, signalNote);
}

int curses::runOnTerminalWith(const char* soname, const std::function<int(Pc&)>& program,
                              const std::function<std::string()>& signalNote) {
  // Only the character type matters here (UTF-8 or not, and curses' wide characters); loading
  // every category of the locale costs a dozen files at each start.
  std::setlocale(LC_CTYPE, "");
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "%s: needs a terminal: standard input and output must be one\n",
                 program_invocation_short_name);
    return 1;
  }
  // Before anything is changed: where the library is missing there is nothing to put back.
  if (std::optional<std::string> failure = curses::open(soname)) {
    std::fprintf(stderr, "%s: cannot use the terminal: %s\n", program_invocation_short_name,
                 escapeControls(*failure).c_str());
    return 1;
  }
  std::unique_ptr<TerminalPc> pc;
  try {
    pc = std::make_unique<TerminalPc>(Dos::fromEnvironment());
  } catch (const TerminalUnavailable& error) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name,
                 escapeControls(error.what()).c_str());
    return 1;
  }
  int status = 0;
  try {
    status = program(*pc);
  } catch (const Terminated& terminated) {
    // Only the reason is left on the terminal, not the panel the signal came on.
    pc->finish(/*printScreen=*/false);
    if (const auto& cleanup = pc->terminationCleanup()) cleanup();
    std::string line =
        std::string(program_invocation_short_name) + ": " + signalReason(terminated.signal);
    if (signalNote)
      if (std::string note = signalNote(); !note.empty()) line += "; " + note;
    std::fprintf(stderr, "%s\n", escapeControls(line).c_str());
    return 128 + terminated.signal;
  } catch (...) {
    // Not handled here: the terminal is put back first so that whatever ends the program can
    // be read, and the exception goes on.
    pc->finish();
    throw;
  }
  pc->finish();
  return status;
}

}  // namespace platform
