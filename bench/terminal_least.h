#pragma once
// The least a program must send a given terminal to take it from one screen to the next, found
// by search over the operations its terminfo entry offers: every cursor move it has (CUP, home,
// HPA/VPA, the relative moves, carriage return and line feeds), writing cells again to pass over
// them, REP for a run of one character sent as one byte, ECH, EL and ED where erasing leaves
// black, and the terminal's scroll (line feeds at the bottom, INDN, deleted and inserted lines,
// a scrolling region) where rows moved up. Colours are the program's: white on black is set
// explicitly on a colour terminal, never left to the terminal's defaults. The result is a byte
// string, so that it can be replayed to show that it paints the cells it claims to.

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/screen.h"
#include "platform/terminal/terminal_paint.h"

namespace bench {

class LeastBytes {
 public:
  // What the terminal shows, as far as the search knows it.
  struct Shown {
    // ch | attribute << 8 of each cell; -1 where nobody knows.
    std::array<int, platform::TextScreen::kRows * platform::TextScreen::kColumns> cells;
    int row = 0;     // the cursor; 0: unknown
    int column = 0;  // 81: unknown on a known row (at the right margin, or after a line feed)
    int look = -1;   // index of the rendition in force; -1: unknown
    int cursorVisible = -1;
    int cursorBlock = -1;  // the cursor's shape, where the entry can set it
    Shown() { cells.fill(-1); }
  };

  // False when terminfo has no such entry.
  bool load(const std::string& terminal);
  const platform::TerminalCapabilities& capabilities() const { return caps_; }
  // The terminal's bell.
  const std::string& bell() const { return bel_; }

  // The least bytes that make the terminal show `after` (and, where `placeCursor`, its cursor
  // where the screen has it, shown or hidden as there); `shown` is updated.
  std::string change(Shown& shown, const platform::TextScreen& after, bool placeCursor);
  // The same from a terminal that may show anything: what starts the alternate screen and the
  // keypad mode, a clear where that leaves black, and every cell.
  std::string start(Shown& shown, const platform::TextScreen& after);

 private:
  using Look = platform::Rendition;
  int lookOf(uint8_t attribute);
  const std::string& sgr(int from, int to);
  std::string move(int fromRow, int fromColumn, int toRow, int toColumn);
  int moveCost(int fromRow, int fromColumn, int toRow, int toColumn);
  std::string cells(const Shown& from, const platform::TextScreen& after, bool placeCursor,
                    Shown& to);
  std::vector<std::pair<std::string, Shown>> scrolls(const Shown& from,
                                                     const platform::TextScreen& after);

  platform::TerminalCapabilities caps_;
  std::string smcup_, smkx_, civis_, cnorm_, bel_, blockCursor_, underlineCursor_;
  std::vector<Look> looks_;
  std::map<std::pair<int, int>, std::string> sgrCache_;
  std::vector<short> moveCache_;
};

}  // namespace bench
