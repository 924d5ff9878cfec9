// The real PC on a real terminal: the platform demo program run in tmux.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include "tests/e2e/stops_and_signals.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/temp_folder.h"

namespace {

using e2e::SessionOptions;
using e2e::TmuxSession;
using namespace std::chrono_literals;

constexpr const char* kReady = "Q ends the demo";

SessionOptions demo(std::map<std::string, std::string> environment = {}) {
  SessionOptions options;
  options.program = KORVA_PROGRAM_PLATFORM_DEMO;
  options.environment = std::move(environment);
  return options;
}

TEST(PlatformOnTerminal, DrawsCodePage437Glyphs) {
  TmuxSession session(demo());
  ASSERT_TRUE(session.waitFor(kReady));
  std::vector<std::string> rows = session.rows();
  ASSERT_GE(rows.size(), 25u);
  EXPECT_TRUE(rows[0].starts_with("╔══════")) << session.screen();
  EXPECT_TRUE(rows[2].starts_with("╟──────")) << session.screen();
  // FAh middle dot, F9h bullet operator, 10h triangle.
  EXPECT_NE(rows[3].find("Field ········  Mark ∙  Arrow ►"), std::string::npos) << session.screen();
  EXPECT_TRUE(rows[6].starts_with("├───┼───┤")) << session.screen();
  EXPECT_NE(rows[5].find("░▒▓█ ▀▄ »»»»»»>"), std::string::npos) << session.screen();
  EXPECT_NE(session.screen().find("Equipment flags: 20h"), std::string::npos);
}

TEST(PlatformOnTerminal, ShowsTheAttributes) {
  TmuxSession session(demo());
  ASSERT_TRUE(session.waitFor(kReady));
  std::string attributes = session.screenWithAttributes();
  // White on black throughout, black on white as its reverse.
  EXPECT_NE(attributes.find("\x1b[37m\x1b[40m  NORMAL"), std::string::npos) << attributes;
  EXPECT_NE(attributes.find("\x1b[7mREVERSE"), std::string::npos) << attributes;
  EXPECT_NE(attributes.find("\x1b[5;7mBLINKING"), std::string::npos) << attributes;
  EXPECT_NE(attributes.find("\x1b[1mBRIGHT"), std::string::npos) << attributes;
}

TEST(PlatformOnTerminal, PlacesAndHidesTheCursor) {
  TmuxSession session(demo());
  ASSERT_TRUE(session.waitFor(kReady));
  e2e::CursorPosition cursor = session.cursor();
  EXPECT_EQ(cursor.row, 4);
  EXPECT_EQ(cursor.column, 9);
  EXPECT_TRUE(cursor.visible);
  session.sendText("h");
  ASSERT_TRUE(session.waitFor("Last key: h"));
  EXPECT_FALSE(session.cursor().visible);
}

TEST(PlatformOnTerminal, DecodesTheKeysOfThePc) {
  struct Case {
    std::string tmuxName;
    std::string shown;
  };
  const Case cases[] = {
      {"F1", "F1"},      {"F5", "F5"},       {"F10", "F10"},   {"Up", "Up"},     {"Down", "Down"},
      {"Left", "Left"},  {"Right", "Right"}, {"Home", "Home"}, {"End", "End"},   {"PPage", "PgUp"},
      {"NPage", "PgDn"}, {"IC", "Ins"},      {"DC", "Del"},    {"BTab", "BTab"}, {"Enter", "Enter"},
      {"Tab", "Tab"},    {"BSpace", "BS"},
  };
  TmuxSession session(demo());
  ASSERT_TRUE(session.waitFor(kReady));
  for (const Case& c : cases) {
    // Something else first, so each key shows as a change on the screen.
    session.sendText("z");
    ASSERT_TRUE(session.waitFor("Last key: z "));
    session.sendKeys({c.tmuxName});
    EXPECT_TRUE(session.waitFor("Last key: " + c.shown + " ")) << "tmux key " << c.tmuxName;
  }
}

TEST(PlatformOnTerminal, TypedBoxCharacterDeliversItsCode) {
  TmuxSession session(demo());
  ASSERT_TRUE(session.waitFor(kReady));
  session.sendText("┼");
  EXPECT_TRUE(session.waitFor("Last key: #197"));
}

TEST(PlatformOnTerminal, LoneEscapeArrivesBeforeTheNextKeys) {
  TmuxSession session(demo());
  ASSERT_TRUE(session.waitFor(kReady));
  session.sendKeys({"Escape"});
  // Well past the decoder's wait and well short of a curses default of a second: if Escape
  // were still held back, "[A" would join it and read as the Up key.
  std::this_thread::sleep_for(300ms);
  session.sendText("[A");
  EXPECT_TRUE(session.waitFor("History: Esc [ A "));
}

// ESCDELAY is the user's: with a long one, "[A" typed 300 ms after Escape still completes the
// Up key's sequence; with a short one, Escape has long arrived by then.
TEST(PlatformOnTerminal, TheUsersEscapeDelayDecidesWhatFollowsAnEscape) {
  struct Case {
    const char* escdelay;
    const char* history;
  };
  for (const Case& c : {Case{"2000", "History: Up "}, Case{"20", "History: Esc [ A "}}) {
    SCOPED_TRACE(std::string("ESCDELAY=") + c.escdelay);
    TmuxSession session(demo({{"ESCDELAY", c.escdelay}}));
    ASSERT_TRUE(session.waitFor(kReady));
    session.sendKeys({"Escape"});
    std::this_thread::sleep_for(300ms);
    session.sendText("[A");
    EXPECT_TRUE(session.waitFor(c.history, 4s));
  }
}

// A program waiting at a panel sleeps in the kernel until something happens: no time-outs, no
// polling. The kernel counts every time it gave up the processor.
TEST(PlatformOnTerminal, IdleProgramBlocks) {
  TmuxSession session(demo());
  ASSERT_TRUE(session.waitFor(kReady));
  std::this_thread::sleep_for(200ms);  // whatever it still had to send
  std::vector<pid_t> pids = session.programPids();
  ASSERT_EQ(pids.size(), 1u);
  auto switches = [pid = pids.front()] {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.starts_with("voluntary_ctxt_switches:")) return std::stol(line.substr(24));
    return -1L;
  };
  long before = switches();
  std::this_thread::sleep_for(1s);
  long after = switches();
  ASSERT_GE(before, 0);
  EXPECT_LE(after - before, 1) << "wake-ups in a second of waiting";
  session.sendText("q");
  EXPECT_TRUE(session.waitForExit());
}

// A stop asked for where there is no job control (the kernel drops it), and a stop made from
// outside (SIGSTOP, SIGCONT): either way the whole screen is there afterwards and keys still act.
TEST(PlatformOnTerminal, ScreenStaysWholeAcrossAStop) {
  TmuxSession session(demo());
  ASSERT_TRUE(session.waitFor(kReady));
  const std::vector<std::string> shown = session.rows();
  for (int signalNumber : {SIGTSTP, SIGSTOP}) {
    SCOPED_TRACE(signalNumber);
    session.signal(signalNumber);
    std::this_thread::sleep_for(200ms);
    session.signal(SIGCONT);
    EXPECT_TRUE(e2e::waitForRows(session, shown)) << session.screen();
  }
  session.sendText("z");
  EXPECT_TRUE(session.waitFor("Last key: z"));
  EXPECT_TRUE(session.waitFor("║ P L A T F O R M    D E M O"));
}

TEST(PlatformOnTerminal, LineLeftByTheProgramStaysAfterItEnds) {
  TmuxSession session(demo());
  ASSERT_TRUE(session.waitFor(kReady));
  session.sendText("q");
  ASSERT_TRUE(session.waitForExit());
  EXPECT_EQ(session.exitStatus(), 0);
  std::string screen = session.transcript();
  EXPECT_NE(screen.find("Platform demo ended."), std::string::npos) << screen;
  EXPECT_EQ(screen.find(kReady), std::string::npos) << screen;
  EXPECT_EQ(session.query("#{alternate_on}"), "0");
}

TEST(PlatformOnTerminal, WholeScreenLeftByTheProgramStaysAfterItEnds) {
  TmuxSession session(demo());
  ASSERT_TRUE(session.waitFor(kReady));
  session.sendText("x");
  ASSERT_TRUE(session.waitForExit());
  EXPECT_EQ(session.exitStatus(), 7);
  std::string screen = session.transcript();
  EXPECT_NE(screen.find("╔══════"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Stopped with the screen as it was."), std::string::npos) << screen;
}

// The terminal is put back and a line says why; the panel the signal came on is not printed
// into the scrollback.
TEST(PlatformOnTerminal, TerminationSignalPutsTheTerminalBackWithOneLine) {
  TmuxSession session(demo());
  ASSERT_TRUE(session.waitFor(kReady));
  session.signal(SIGTERM);
  ASSERT_TRUE(session.waitForExit());
  EXPECT_EQ(session.exitStatus(), 128 + SIGTERM);
  EXPECT_EQ(session.query("#{alternate_on}"), "0");
  std::string transcript = session.transcript();
  EXPECT_NE(transcript.find("platform_demo: terminated (SIGTERM)"), std::string::npos)
      << transcript;
  EXPECT_EQ(transcript.find("P L A T F O R M"), std::string::npos) << transcript;
}

TEST(PlatformOnTerminal, FatalSignalStillPutsTheTerminalBack) {
  TmuxSession session(demo());
  ASSERT_TRUE(session.waitFor(kReady));
  session.signal(SIGSEGV);
  ASSERT_TRUE(session.waitForExit());
  EXPECT_NE(session.exitStatus(), 0);  // 128 + SIGSEGV, or whatever a sanitizer makes of it
  EXPECT_EQ(session.query("#{alternate_on}"), "0");
  EXPECT_EQ(session.query("#{keypad_flag}"), "0");
}

TEST(PlatformOnTerminal, InterruptKeyEndsTheProgramLikeTheSignal) {
  TmuxSession session(demo());
  ASSERT_TRUE(session.waitFor(kReady));
  session.sendKeys({"C-c"});
  ASSERT_TRUE(session.waitForExit());
  EXPECT_EQ(session.exitStatus(), 128 + SIGINT);
  EXPECT_EQ(session.query("#{alternate_on}"), "0");
}

TEST(PlatformOnTerminal, SmallTerminalGetsARequestAndTheScreenComesBackWhole) {
  TmuxSession session(demo());
  ASSERT_TRUE(session.waitFor(kReady));
  session.resize(60, 20);
  ASSERT_TRUE(session.waitFor("Please enlarge the terminal to 80 x 25"));
  EXPECT_EQ(session.screen().find("P L A T F O R M"), std::string::npos);
  // A key typed at a screen nobody can see is dropped, not acted on unseen.
  session.sendKeys({"F7"});
  std::this_thread::sleep_for(200ms);
  session.resize(80, 25);
  ASSERT_TRUE(session.waitForGone("Please enlarge"));
  std::vector<std::string> rows = session.rows();
  EXPECT_TRUE(rows[0].starts_with("╔══════")) << session.screen();
  EXPECT_NE(session.screen().find(kReady), std::string::npos) << session.screen();
  EXPECT_NE(session.screen().find("Last key: none"), std::string::npos) << session.screen();
  session.sendKeys({"F8"});
  EXPECT_TRUE(session.waitFor("History: F8 "));
}

// Keys that tmux sends in xterm's and vt220's forms reach the program under terminfo entries
// that list other forms or none.
TEST(PlatformOnTerminal, KeysArriveUnderEveryTerminalType) {
  for (const char* terminal : {"vt100", "linux", "xterm-256color"}) {
    SCOPED_TRACE(terminal);
    TmuxSession session(demo({{"TERM", terminal}}));
    ASSERT_TRUE(session.waitFor(kReady));
    for (const char* key : {"F1", "F5", "F10", "Home", "End", "IC", "DC", "PPage", "BTab"}) {
      session.sendText("z");
      ASSERT_TRUE(session.waitFor("Last key: z "));
      session.sendKeys({key});
      ASSERT_TRUE(session.waitForGone("Last key: z ")) << "tmux key " << key;
      EXPECT_EQ(session.screen().find("Last key: Ext"), std::string::npos) << session.screen();
    }
  }
}

TEST(PlatformOnTerminal, AltCombinationIsAnExtendedKey) {
  TmuxSession session(demo());
  ASSERT_TRUE(session.waitFor(kReady));
  session.sendKeys({"M-5", "M-n"});
  EXPECT_TRUE(session.waitFor("History: Ext 7Ch Ext 31h "));
}

// Refused with the program's name and the reason: what terminfo lacks, or that there is no
// terminal at all.
TEST(PlatformOnTerminal, TerminalsThatCannotPlaceTheCursorOrAreNoTerminalsAreRefused) {
  struct Case {
    const char* term;
    const char* shellCommand;  // run by /bin/sh before the program, or nothing
    const char* line;
  };
  const Case cases[] = {
      {"dumb", nullptr,
       "platform_demo: cannot use the terminal (TERM=dumb): it cannot move the cursor (its "
       "terminfo entry has no cup)"},
      {"no-such-term", nullptr,
       "platform_demo: cannot use the terminal (TERM=no-such-term): there is no terminfo entry "
       "for it"},
      {"tmux-256color", "unset TERM;", "platform_demo: cannot use the terminal: TERM is not set"},
      {"tmux-256color", "exec </dev/null;",
       "platform_demo: needs a terminal: standard input and output must be one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + (c.shellCommand ? c.shellCommand : ""));
    SessionOptions options = demo({{"TERM", c.term}});
    if (c.shellCommand) {
      options.program = "/bin/sh";
      options.arguments = {
          "-c", std::string(c.shellCommand) + " exec '" + KORVA_PROGRAM_PLATFORM_DEMO + "'"};
    }
    TmuxSession session(options);
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.exitStatus(), 1);
    EXPECT_EQ(session.linesLeft(), std::vector<std::string>{c.line}) << session.transcript();
  }
}

TEST(PlatformOnTerminal, LocaleWithoutUtf8GetsPlainAsciiBoxes) {
  TmuxSession session(demo({{"LC_ALL", "C"}}));
  ASSERT_TRUE(session.waitFor(kReady));
  std::vector<std::string> rows = session.rows();
  EXPECT_TRUE(rows[0].starts_with("+======")) << session.screen();
  EXPECT_NE(rows[3].find("Field ........  Mark .  Arrow >"), std::string::npos) << session.screen();
}

TEST(PlatformOnTerminal, TerminalWithoutColourIsMonochrome) {
  TmuxSession session(demo({{"TERM", "vt100"}}));
  ASSERT_TRUE(session.waitFor(kReady));
  EXPECT_NE(session.screen().find("Equipment flags: 30h"), std::string::npos) << session.screen();
  std::string attributes = session.screenWithAttributes();
  EXPECT_NE(attributes.find("\x1b[7mREVERSE"), std::string::npos) << attributes;
  session.sendKeys({"F2"});
  EXPECT_TRUE(session.waitFor("Last key: F2"));
}

}  // namespace

namespace {

// tmux reads an argument ending in ";" as the end of a command; the driver must not lose it.
TEST(TmuxSessionDriver, TextWithSemicolonsArrivesWhole) {
  TmuxSession session(demo());
  ASSERT_TRUE(session.waitFor(kReady));
  session.sendText("a;b;");
  session.sendText(";");
  EXPECT_TRUE(session.waitFor("History: a ; b ; ; "));
}

// A session leaves nothing behind: no socket in the user's tmux folder, no folder of its own in
// the temporary folder (both are one scratch folder here, which must be empty afterwards).
TEST(PlatformOnTerminal, ASessionLeavesNoSocketBehind) {
  testing_support::TempFolder scratch;
  std::map<std::string, std::optional<std::string>> saved;
  for (const char* name : {"TMPDIR", "TMUX_TMPDIR"}) {
    const char* value = std::getenv(name);
    saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    ::setenv(name, scratch.path().c_str(), 1);
  }
  {
    TmuxSession session(demo());
    EXPECT_FALSE(std::filesystem::is_empty(scratch.path()));
    ASSERT_TRUE(session.waitFor(kReady));
    session.sendText("q");
    ASSERT_TRUE(session.waitForExit());
  }
  for (const auto& [name, value] : saved) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

}  // namespace
