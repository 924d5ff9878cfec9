#pragma once
// What the terminal is sent to show the PC's screen: the changed cells only, each run reached by
// the cheapest cursor move the terminal's terminfo entry offers, and each attribute change in the
// fewest bytes its capabilities allow. Blank runs are erased (ECH, EL, ED) where the terminal
// erases in black, and rows that moved up are moved by the terminal's own scroll where that and
// the rows it brings in cost less than painting them again. Curses' own screen update is not used
// for the cells: it resets the colours after every update and sends the character set with every
// attribute, which made a message line more than twice the bytes it needs.

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/screen.h"

namespace platform {

// The terminfo strings the painter works with, unexpanded; an empty string is a capability the
// terminal lacks.
struct TerminalCapabilities {
  std::string cup, home, clear, cr, lf;
  std::string cud, cud1, cuu, cuu1, cuf, cuf1, cub, cub1, hpa, vpa;
  std::string el, ed, ech, rep;
  std::string ind, indn, csr, dl, dl1, il, il1;  // scrolling
  std::string sgr0, sgr, bold, blink, rev, setaf, setab;
  bool bce = false;   // erasing fills with the current background
  bool xenl = false;  // the cursor waits at the right margin until the next character
  bool am = false;    // writing the last column wraps (without xenl: at once)
  bool colour = false;
  // The program runs on a screen of its own (smcup): what scrolls off its top is lost, where on
  // the normal screen it would go into the terminal's scrollback.
  bool alternateScreen = false;
};

// The capabilities of the terminal that cur_term describes; `colour` when it has the eight colours
// and the program uses them.
TerminalCapabilities currentTerminalCapabilities(bool colour);
// Those of a terminfo entry by name (for tests and the bench); false when there is none.
bool terminfoCapabilities(const char* terminalName, TerminalCapabilities& out);

// How the terminal shows a PC attribute: colours are curses' numbers, -1 the terminal's default.
struct Rendition {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const Rendition&) const = default;
};
// A capability with its parameters filled in and its padding ($<n>) left out, as the painter
// sends it: by `expandPlainDecimal` where that serves, otherwise by `expandThroughCurses`.
std::string expandCapability(const std::string& format, std::initializer_list<int> parameters = {});
// Through curses' tiparm.
std::string expandThroughCurses(const std::string& format, std::initializer_list<int> parameters);
// The painter's own reading, of formats whose parameters are only pushed (%p1 to %p9) and
// printed in decimal (%d), with %i and %%; nothing where the format asks for anything more. The
// tests hold it to tiparm on every entry they find.
std::optional<std::string> expandPlainDecimal(const std::string& format,
                                              std::initializer_list<int> parameters);

// The rendition of the attribute on a terminal with these capabilities.
Rendition renditionFor(uint8_t attribute, const TerminalCapabilities& caps);

class TerminalPainter {
 public:
  TerminalPainter(TerminalCapabilities capabilities, bool utf8);

  // Appends what makes the terminal show the screen's cells. Nothing when nothing changed.
  void paint(const TextScreen& screen, std::string& out);
  // Appends the cheapest move of the terminal's cursor to the cell (row and column from 1).
  void moveCursor(int row, int column, std::string& out);
  // Nobody knows any more what the terminal shows, where its cursor is, or its attributes (a
  // resize, or something else written to it); the next paint sends everything.
  void forget();
  // How many rows the terminal has (the screen is painted in its top 25): below a larger
  // screen's 25th row a line feed does not scroll, and a deleted line brings in a row from below.
  void setTerminalRows(int rows) { terminalRows_ = rows; }
  const TerminalCapabilities& capabilities() const { return caps_; }

 private:
  // The SGR state of the terminal: colours are curses' numbers, -1 the terminal's default.
  using Rendition = platform::Rendition;
  Rendition renditionOf(uint8_t attribute) const { return x_->renditions[attribute]; }
  std::string changeRendition(const Rendition& to) const;
  void setRendition(const Rendition& to, std::string& out);
  const std::string& glyph(uint8_t code) const { return x_->glyphs[code]; }
  // Cells first..last of a row written again as the terminal shows them, when they are in the
  // rendition in force: a cheap way to step over them.
  std::optional<std::string> rewrite(int row, int first, int last) const;
  std::string bestMove(int row, int column) const { return bestMove(row_, column_, row, column); }
  std::string bestMove(int fromRow, int fromColumn, int row, int column) const;
  void startFromNothing(std::string& out);
  void paintCells(const TextScreen& screen, std::string& out);

  // Rows top..bottom moved up by `by` rows, and how the terminal is told.
  enum class ScrollWith { LineFeeds, DeleteLines, DeleteAndInsert, Region };
  struct Scroll {
    int top, bottom, by;
    ScrollWith with;
  };
  // Scrolls that would bring rows the terminal shows to where the screen has them now.
  std::vector<Scroll> scrollCandidates(const TextScreen& screen) const;
  // Sends the scroll and moves what the painter knows of the cells with it; false when the
  // terminal cannot do it that way.
  bool scrollRows(const Scroll& how, const TextScreen& screen, std::string& out);

  // A parametric capability expanded for a value the first time a move or an erase asks for it,
  // and kept: a move is weighed many times per update, but the updates of a run ask for few of
  // the 2,000 cursor addresses and few of the counts (expanding them all made most of the
  // program's start-up).
  class Expanded {
   public:
    // Values 0..count-1; with `width`, value n stands for the parameters n / width and
    // n % width (a cursor address).
    Expanded(std::string format, int count, int width = 0);
    // nullopt where the terminal lacks the capability or n is out of range.
    std::optional<std::string> operator()(int n) const;
    // The same kept in place (nullptr for nullopt), valid as long as the table.
    const std::string* find(int n) const;

   private:
    std::string format_;
    int columns_;
    mutable std::vector<std::string> values_;
    mutable std::vector<bool> known_;
  };
  // The capabilities a move or an erase uses, shared by the copies a paint tries scrolls on.
  struct Expansions {
    Expanded cup, cud, cuu, cuf, cub, hpa, vpa, ech;
    std::string cr, home, el, ed;
    std::array<Rendition, 256> renditions;
    std::array<std::string, 256> glyphs;  // each character's bytes, UTF-8 or ASCII
  };
  static std::optional<std::string> at(const Expanded& table, int n) { return table(n); }

  TerminalCapabilities caps_;
  std::shared_ptr<const Expansions> x_;
  bool utf8_;
  std::array<Cell, TextScreen::kRows * TextScreen::kColumns> shown_{};
  bool shownValid_ = false;
  // Where the cursor is: row 0 unknown; column 0 on a known row: at the right margin, waiting
  // to wrap, where only a carriage return or an absolute move is sure to land right.
  int terminalRows_ = TextScreen::kRows;
  int row_ = 0;
  int column_ = 0;
  bool renditionKnown_ = false;
  Rendition rendition_;
};

}  // namespace platform
