#include "platform/terminal/terminal_paint.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/cp437.h"
#include "tests/platform/terminal/ansi_terminal.h"

namespace platform {
namespace {

using emulator::AnsiTerminal;
using emulator::expectedLook;
using emulator::shownLook;

// Screens one after another, as a program changes them: a coloured panel on a terminal that
// shows anything at first, a message line, a few cells, a field blanked, a banner on a cleared
// screen.
std::vector<TextScreen> screens() {
  std::vector<TextScreen> all;
  TextScreen s;
  for (int row = 1; row <= 25; ++row)
    s.putCharacters(row, 1, cp437::fromUtf8("║ label " + std::to_string(row) + " ═══"));
  s.setAttribute(0x1E);  // yellow on blue
  s.writeAt(3, 20, "COLOURED");
  s.setAttribute(attr::Reverse);
  s.writeAt(5, 30, "        ");
  s.setAttribute(attr::Normal);
  s.writeAt(6, 1, std::string(80, 'x'));  // a whole row: the cursor waits at the margin
  s.writeAt(7, 5, "after the margin");
  s.setAttribute(0x04);  // red on black
  s.writeAt(25, 70, "bottom end");
  s.putCharacters(25, 80, "|");  // the last cell: a terminal without xenl would scroll
  all.push_back(s);

  s.setAttribute(attr::Reverse);
  s.writeAt(25, 1, "Invalid characters or leading blank/s in field  3");
  s.setAttribute(attr::Normal);
  s.setCursor(5, 33);
  all.push_back(s);

  s.writeAt(5, 31, "AB");
  s.setAttribute(attr::Bright);
  s.writeAt(9, 60, "bright");
  s.setAttribute(attr::Normal);
  s.writeAt(6, 10, "   ");
  all.push_back(s);

  s.writeAt(6, 1, std::string(80, ' '));
  s.writeAt(25, 1, std::string(80, ' '));
  s.setCursor(1, 1);
  all.push_back(s);

  s.clear();
  s.setAttribute(attr::BlinkReverse);
  s.writeAt(1, 29, " ALLOCATING MINIDISKS ");
  s.setAttribute(attr::Normal);
  s.newLine();
  all.push_back(s);

  // Questions written line after line until the screen scrolls, a line at a time and by three.
  for (int i = 1; i <= 26; ++i) {
    s.writeLine("User USER" + std::to_string(i) + " minidisk 191: C:USER" + std::to_string(i) +
                ".191");
    if (i >= 23 && i != 25) all.push_back(s);
  }
  s.writeLine("Do you want to allocate the space now? Y/N");
  s.writeLine("");
  s.writeLine("");
  all.push_back(s);

  // A panel whose middle rows move up under a fixed head and foot, then a list blanked in the
  // middle of its rows.
  s.clear();
  s.writeAt(1, 1, "HEAD OF THE PANEL");
  for (int row = 3; row <= 22; ++row)
    s.writeAt(row, 3, "entry " + std::to_string(row) + std::string(40, '.') + " end");
  s.writeAt(25, 1, "F3=End");
  all.push_back(s);
  for (int row = 3; row <= 20; ++row)
    s.writeAt(row, 3, "entry " + std::to_string(row + 2) + std::string(40, '.') + " end");
  s.writeAt(21, 3, "new entry 21");
  s.writeAt(22, 3, std::string(60, ' '));
  all.push_back(s);
  for (int row = 3; row <= 20; ++row) s.writeAt(row, 12, std::string(30, ' '));
  all.push_back(s);
  return all;
}

class TerminalPaint : public ::testing::TestWithParam<const char*> {};

void showEveryScreen(const TerminalCapabilities& caps, int rows);

// Replays what the painter sends for each screen and the cursor move after it.
struct Replay {
  TerminalCapabilities caps;
  AnsiTerminal terminal;
  TerminalPainter painter;
  explicit Replay(const TerminalCapabilities& c, int rows = 25)
      : caps(c), terminal(c.bce, c.xenl, rows), painter(c, true) {
    painter.setTerminalRows(rows);
  }
  bool cornerLeftAlone() const { return caps.am && !caps.xenl; }
  std::string show(const TextScreen& screen) {
    std::string out;
    painter.paint(screen, out);
    painter.moveCursor(screen.cursorRow(), screen.cursorColumn(), out);
    terminal.feed(out);
    return out;
  }
  std::string difference(const TextScreen& screen) const {
    return emulator::firstDifference(terminal, screen, caps.colour, cornerLeftAlone());
  }
};

// On a terminal of 25 rows and on a larger one, where the screen takes the top 25 rows: there a
// line feed on the 25th row does not scroll, a deleted line brings a row in from below, and the
// scrolling region is put back to the whole terminal.
TEST_P(TerminalPaint, TerminalShowsEveryScreenInItsColours) {
  TerminalCapabilities caps;
  if (!terminfoCapabilities(GetParam(), caps)) GTEST_SKIP() << "no terminfo entry";
  for (int rows : {25, 40}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    showEveryScreen(caps, rows);
  }
}

void showEveryScreen(const TerminalCapabilities& caps, int rows) {
  Replay replay(caps, rows);
  int step = 0;
  for (const TextScreen& screen : screens()) {
    SCOPED_TRACE("screen " + std::to_string(++step));
    replay.show(screen);
    ASSERT_EQ(replay.difference(screen), "") << screen.dump();
    EXPECT_EQ(replay.terminal.problems(), std::vector<std::string>());
    EXPECT_EQ(replay.terminal.row(), screen.cursorRow());
    EXPECT_EQ(replay.terminal.column(), screen.cursorColumn());

    std::string again;
    replay.painter.paint(screen, again);
    EXPECT_EQ(again, "") << "nothing changed";
  }
  // Where the program has no screen of its own, rows scrolled off would stay in the
  // terminal's scrollback.
  if (!caps.alternateScreen) {
    EXPECT_EQ(replay.terminal.scrolledOff(), 0);
  }
  EXPECT_EQ(replay.terminal.scrollingRegion(), std::make_pair(1, rows));

  // After forget() everything is sent again, whatever the terminal shows meanwhile.
  AnsiTerminal other(caps.bce, caps.xenl);
  other.feed("garbage");
  replay.painter.forget();
  std::string out;
  replay.painter.paint(screens().front(), out);
  other.feed(out);
  EXPECT_EQ(
      emulator::firstDifference(other, screens().front(), caps.colour, replay.cornerLeftAlone()),
      "");
}

// The painter's choices where the entries differ, each replayed cell for cell: a blank run
// inside a row is erased only where the terminal has ECH and erases in black; a screen that
// scrolled by a line costs the scroll and the new line, not the 24 rows moved, where the
// terminal can scroll without filling its scrollback (on its alternate screen, or by deleting
// a line).
TEST(TerminalPaintChoices, EraseAndScrollWhereTheEntryOffersThem) {
  struct Case {
    const char* terminal;
    bool erasesCharacters;  // ECH, and erasing leaves black
    bool scrolls;
  };
  for (const Case& c : {Case{"xterm-256color", true, true}, Case{"linux", true, true},
                        Case{"tmux-256color", false, true}, Case{"vt100", false, false}}) {
    SCOPED_TRACE(c.terminal);
    TerminalCapabilities caps;
    if (!terminfoCapabilities(c.terminal, caps)) continue;
    Replay replay(caps);
    TextScreen s;
    for (int row = 1; row <= 25; ++row)
      s.putCharacters(row, 1, "line " + std::to_string(row) + " " + std::string(60, '-') + "|");
    replay.show(s);
    ASSERT_EQ(replay.difference(s), "");

    s.putCharacters(10, 10, std::string(30, ' '));
    std::string erase = replay.show(s);
    ASSERT_EQ(replay.difference(s), "");
    EXPECT_EQ(erase.find("\x1b[30X") != std::string::npos, c.erasesCharacters) << erase;

    s.setCursor(25, 80);
    s.write("x");  // past the corner: the screen scrolls up a row
    s.writeAt(25, 1, "the new row");
    std::string scrolled = replay.show(s);
    ASSERT_EQ(replay.difference(s), "") << s.dump();
    EXPECT_EQ(replay.terminal.problems(), std::vector<std::string>());
    // Without erasing in black the new row's 80 cells are all written.
    if (c.scrolls) {
      EXPECT_LT(scrolled.size(), 140u) << scrolled;
    }
  }
}

// A repeat is only for a character sent as one byte: a run of box characters in UTF-8 is
// written out in full, and the terminal shows every cell of it.
TEST(TerminalPaintChoices, LongRunsOfBoxCharactersOnATerminalThatRepeats) {
  TerminalCapabilities caps;
  if (!terminfoCapabilities("xterm-256color", caps)) GTEST_SKIP() << "no terminfo entry";
  ASSERT_FALSE(caps.rep.empty());
  for (bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "ASCII");
    TerminalPainter painter(caps, utf8);
    AnsiTerminal terminal(caps.bce, caps.xenl);
    TextScreen s;
    s.putCharacters(3, 5, cp437::fromUtf8(std::string(40 * 3, ' ')));
    std::string box;
    for (int i = 0; i < 40; ++i) box += "═";
    s.putCharacters(3, 5, cp437::fromUtf8(box));
    s.putCharacters(4, 5, std::string(40, '-'));
    std::string out;
    painter.paint(s, out);
    terminal.feed(out);
    EXPECT_EQ(terminal.problems(), std::vector<std::string>());
    for (int column = 5; column < 45; ++column) {
      ASSERT_EQ(terminal.at(3, column).glyph, utf8 ? "═" : std::string(1, cp437::toAscii(0xCD)))
          << "column " << column;
      ASSERT_EQ(terminal.at(4, column).glyph, "-") << "column " << column;
    }
    EXPECT_EQ(terminal.at(3, 45).glyph, " ");
    EXPECT_LT(out.find("b"), out.size()) << "the ASCII run is repeated";
  }
}

// The painter's own reading of plain decimal parameters gives tiparm's bytes for every
// parametric string of every entry at hand, for every value the painter asks for; formats it does
// not read are left to tiparm, and the moves of the common entries are read.
TEST(TerminalPaintExpansion, OwnReadingOfDecimalParametersAgreesWithCurses) {
  const char* terminals[] = {
      "xterm-256color", "xterm", "tmux-256color", "screen", "screen-256color", "linux", "vt100",
      "vt220",          "vt52",  "ansi",          "rxvt",   "rxvt-unicode",    "sun",   "cons25"};
  int found = 0;
  for (const char* terminal : terminals) {
    SCOPED_TRACE(terminal);
    TerminalCapabilities caps;
    if (!terminfoCapabilities(terminal, caps)) continue;
    ++found;
    for (const std::string* one :
         {&caps.cud, &caps.cuu, &caps.cuf, &caps.cub, &caps.hpa, &caps.vpa, &caps.ech, &caps.indn,
          &caps.dl, &caps.il, &caps.setaf, &caps.setab}) {
      if (one->empty()) continue;
      for (int n = 0; n <= 256; ++n) {
        if (auto plain = expandPlainDecimal(*one, {n})) {
          ASSERT_EQ(*plain, expandThroughCurses(*one, {n})) << *one << " with " << n;
        }
      }
    }
    for (const std::string* two : {&caps.cup, &caps.csr, &caps.rep}) {
      if (two->empty()) continue;
      for (int row = 0; row < 26; ++row) {
        for (int column = 0; column < 81; ++column) {
          if (auto plain = expandPlainDecimal(*two, {row, column})) {
            ASSERT_EQ(*plain, expandThroughCurses(*two, {row, column}))
                << *two << " with " << row << ", " << column;
          }
        }
      }
    }
    if (std::string(terminal) != "vt52") {  // its cursor address is in characters (%c)
      EXPECT_TRUE(expandPlainDecimal(caps.cup, {3, 4})) << caps.cup;
    }
  }
  EXPECT_GE(found, 3) << "too few terminfo entries to compare";

  // Formats beyond the plain ones, each as tiparm expands it where it is read here at all.
  struct Case {
    const char* format;
    bool read;  // by the painter's own reading
  };
  const Case cases[] = {
      {"\x1b[%i%p1%d;%p2%dH", true},
      {"\x1b[%p2%d;%p1%dH", true},
      {"%p1%d%p1%d", true},
      {"100%%", true},
      {"\x1b[%p1%dX$<5>", true},
      {"%p1%c", false},
      {"\x1b[%p1%02dG", false},
      {"\x1b[%p1%{1}%+%dG", false},
      {"%?%p1%{8}%<%t3%p1%d%;m", false},
      {"\x1b[%d;%dH", false},
      {"%p1%p2%p1%d%d%d", false},
      {"%p1", false},
      {"trailing %", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    for (auto [a, b] : {std::pair{0, 0}, std::pair{7, 12}, std::pair{24, 79}}) {
      std::optional<std::string> plain = expandPlainDecimal(c.format, {a, b});
      EXPECT_EQ(plain.has_value(), c.read);
      if (plain) {
        EXPECT_EQ(*plain, expandThroughCurses(c.format, {a, b}));
      }
      EXPECT_EQ(expandCapability(c.format, {a, b}), expandThroughCurses(c.format, {a, b}));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalPaint,
                         ::testing::Values("xterm-256color", "tmux-256color", "vt100", "linux",
                                           "ansi"),
                         [](const auto& instance) {
                           std::string name = instance.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace platform
