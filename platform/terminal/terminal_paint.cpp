#include "platform/terminal/terminal_paint.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "platform/pc/cp437.h"
#include "platform/terminal/terminfo.h"

namespace platform {
namespace {

// The PC's colour numbers (blue 1, green 2, cyan 3, red 4, ...) in curses' order.
constexpr int kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

const Cell kBlank{' ', attr::Normal};

std::string stringCapability(const char* name) {
  const char* value = terminfo::string(name);
  return value ? value : std::string();
}

bool flagCapability(const char* name) {
  return terminfo::flag(name);
}

// A capability with its parameters filled in. Padding ($<n>) is left out: no terminal emulator
// needs it, and a pseudo-terminal's speed would turn it into dozens of NULs per move.
std::string expand(const std::string& format, std::initializer_list<int> parameters = {}) {
  if (format.empty()) return {};
  int p[9] = {};  // tiparm reads its numbers as int
  size_t count = 0;
  for (int value : parameters) p[count++] = value;
  const char* text = format.c_str();
  if (count > 0) {
    text = tiparm(text, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
    if (text == nullptr) return {};
  }
  std::string out;
  for (const char* c = text; *c != 0; ++c) {
    if (c[0] == '$' && c[1] == '<') {
      const char* end = std::strchr(c, '>');
      if (end != nullptr) {
        c = end;
        continue;
      }
    }
    out += *c;
  }
  return out;
}

std::string repeated(const std::string& piece, int times) {
  std::string out;
  if (piece.empty()) return out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The shortest of the strings that are there; nullopt when none is.
std::optional<std::string> shortest(std::initializer_list<std::optional<std::string>> options) {
  std::optional<std::string> best;
  for (const auto& option : options)
    if (option && (!best || option->size() < best->size())) best = option;
  return best;
}

std::optional<std::string> parametric(const std::string& format, int n) {
  if (format.empty()) return std::nullopt;
  return expand(format, {n});
}

std::optional<std::string> times(const std::string& piece, int n) {
  if (piece.empty()) return std::nullopt;
  return repeated(piece, n);
}

}  // namespace

TerminalCapabilities currentTerminalCapabilities(bool colour) {
  TerminalCapabilities c;
  c.cup = stringCapability("cup");
  c.home = stringCapability("home");
  c.clear = stringCapability("clear");
  c.cr = stringCapability("cr");
  c.cud = stringCapability("cud");
  c.cud1 = stringCapability("cud1");
  c.cuu = stringCapability("cuu");
  c.cuu1 = stringCapability("cuu1");
  c.cuf = stringCapability("cuf");
  c.cuf1 = stringCapability("cuf1");
  c.cub = stringCapability("cub");
  c.cub1 = stringCapability("cub1");
  c.hpa = stringCapability("hpa");
  c.vpa = stringCapability("vpa");
  c.el = stringCapability("el");
  c.rep = stringCapability("rep");
  c.sgr0 = stringCapability("sgr0");
  c.sgr = stringCapability("sgr");
  c.bold = stringCapability("bold");
  c.blink = stringCapability("blink");
  c.rev = stringCapability("rev");
  c.setaf = stringCapability("setaf");
  c.setab = stringCapability("setab");
  c.bce = flagCapability("bce");
  c.xenl = flagCapability("xenl");
  c.am = flagCapability("am");
  c.colour = colour && !c.setaf.empty() && !c.setab.empty() && tigetnum("colors") >= 8;
  return c;
}

bool terminfoCapabilities(const char* terminalName, TerminalCapabilities& out) {
  return terminfo::withEntry(terminalName, [&] { out = currentTerminalCapabilities(true); }) ==
         terminfo::Load::Loaded;
}

TerminalPainter::TerminalPainter(TerminalCapabilities capabilities, bool utf8)
    : caps_(std::move(capabilities)), utf8_(utf8) {}

void TerminalPainter::forget() {
  shownValid_ = false;
  row_ = 0;
  column_ = 0;
  renditionKnown_ = false;
}

TerminalPainter::Rendition TerminalPainter::renditionOf(uint8_t attribute) const {
  Rendition r;
  r.bold = (attribute & 0x08) != 0 && !caps_.bold.empty();
  r.blink = (attribute & 0x80) != 0 && !caps_.blink.empty();
  int foreground = attribute & 0x07;
  int background = (attribute >> 4) & 0x07;
  bool normal = foreground == 7 && background == 0;
  bool reverse = foreground == 0 && background == 7;
  if (caps_.colour) {
    // White on black is set as colours, never left to the terminal's defaults (which may be
    // black on white); black on white is its reverse video, so a terminal without colour
    // renditions of its own still shows it right.
    if (reverse) {
      r.foreground = COLOR_WHITE;
      r.background = COLOR_BLACK;
      r.reverse = true;
    } else {
      r.foreground = kCursesColour[foreground];
      r.background = kCursesColour[background];
    }
  } else {
    r.reverse = !normal && (reverse || background != 0);
  }
  if (r.reverse && caps_.rev.empty()) r.reverse = false;
  return r;
}

std::string TerminalPainter::changeRendition(const Rendition& to) const {
  auto colours = [&](const Rendition* from) {
    std::string out;
    if (to.foreground >= 0 && (!from || from->foreground != to.foreground))
      out += expand(caps_.setaf, {to.foreground});
    if (to.background >= 0 && (!from || from->background != to.background))
      out += expand(caps_.setab, {to.background});
    return out;
  };
  std::optional<std::string> adding;
  const Rendition& from = rendition_;
  if (renditionKnown_ && !(from.bold && !to.bold) && !(from.blink && !to.blink) &&
      !(from.reverse && !to.reverse) && !(from.foreground >= 0 && to.foreground < 0) &&
      !(from.background >= 0 && to.background < 0)) {
    std::string out;
    if (to.bold && !from.bold) out += expand(caps_.bold);
    if (to.blink && !from.blink) out += expand(caps_.blink);
    if (to.reverse && !from.reverse) out += expand(caps_.rev);
    adding = out + colours(&from);
  }
  std::optional<std::string> reset;
  if (!caps_.sgr0.empty()) {
    std::string out = expand(caps_.sgr0);
    if (to.bold) out += expand(caps_.bold);
    if (to.blink) out += expand(caps_.blink);
    if (to.reverse) out += expand(caps_.rev);
    reset = out + colours(nullptr);
  }
  std::optional<std::string> combined;
  if (!caps_.sgr.empty())
    combined =
        expand(caps_.sgr, {0, 0, to.reverse, to.blink, 0, to.bold, 0, 0, 0}) + colours(nullptr);
  return shortest({adding, reset, combined}).value_or(std::string());
}

void TerminalPainter::setRendition(const Rendition& to, std::string& out) {
  if (renditionKnown_ && rendition_ == to) return;
  out += changeRendition(to);
  rendition_ = to;
  renditionKnown_ = true;
}

std::string TerminalPainter::glyph(uint8_t code) const {
  if (!utf8_) return std::string(1, cp437::toAscii(code));
  std::string bytes;
  cp437::appendUtf8(bytes, cp437::toUnicode(code));
  return bytes;
}

std::optional<std::string> TerminalPainter::rewrite(int row, int first, int last) const {
  if (!shownValid_ || !renditionKnown_) return std::nullopt;
  std::string out;
  for (int c = first; c <= last; ++c) {
    const Cell& cell = shown_[(row - 1) * TextScreen::kColumns + (c - 1)];
    if (!(renditionOf(cell.attribute) == rendition_)) return std::nullopt;
    out += glyph(cell.ch);
  }
  return out;
}

std::string TerminalPainter::bestMove(int row, int column) const {
  if (row == row_ && column == column_) return {};
  std::optional<std::string> absolute;
  if (!caps_.cup.empty()) absolute = expand(caps_.cup, {row - 1, column - 1});
  if (row == 1 && column == 1 && !caps_.home.empty())
    absolute = shortest({absolute, expand(caps_.home)});
  if (row_ == 0) return absolute.value_or(std::string());

  // At the right margin a carriage return comes first; from there every move is sure.
  std::string prefix;
  int fromColumn = column_;
  if (fromColumn == 0) {
    if (caps_.cr.empty()) return absolute.value_or(std::string());
    prefix = expand(caps_.cr);
    fromColumn = 1;
  }

  std::optional<std::string> rowMove;
  int down = row - row_;
  if (down == 0) {
    rowMove = std::string();
  } else if (down > 0) {
    // A line feed may become CR LF on the way out, so it only moves down as such.
    std::optional<std::string> single;
    if (caps_.cud1 != "\n") single = times(caps_.cud1, down);
    rowMove = shortest({parametric(caps_.cud, down), single, parametric(caps_.vpa, row - 1)});
  } else {
    rowMove = shortest(
        {parametric(caps_.cuu, -down), times(caps_.cuu1, -down), parametric(caps_.vpa, row - 1)});
  }

  std::optional<std::string> columnMove;
  int right = column - fromColumn;
  if (right == 0) {
    columnMove = std::string();
  } else if (right > 0) {
    columnMove = shortest({parametric(caps_.cuf, right), times(caps_.cuf1, right),
                           rewrite(row, fromColumn, column - 1)});
  } else {
    columnMove = shortest({parametric(caps_.cub, -right), times(caps_.cub1, -right)});
  }
  columnMove = shortest({columnMove, parametric(caps_.hpa, column - 1)});
  if (!caps_.cr.empty() && fromColumn != 1) {
    std::optional<std::string> fromStart =
        column == 1 ? std::optional<std::string>(std::string())
                    : shortest({parametric(caps_.cuf, column - 1), times(caps_.cuf1, column - 1),
                                rewrite(row, 1, column - 1)});
    if (fromStart) columnMove = shortest({columnMove, expand(caps_.cr) + *fromStart});
  }

  std::optional<std::string> relative;
  if (rowMove && columnMove) relative = prefix + *rowMove + *columnMove;
  // To the start of a lower row: carriage return and line feeds.
  if (column == 1 && down > 0 && caps_.cud1 == "\n" && !caps_.cr.empty())
    relative = shortest({relative, expand(caps_.cr) + repeated("\n", down)});
  return shortest({absolute, relative}).value_or(std::string());
}

void TerminalPainter::moveCursor(int row, int column, std::string& out) {
  out += bestMove(row, column);
  row_ = row;
  column_ = column;
}

void TerminalPainter::startFromNothing(std::string& out) {
  renditionKnown_ = false;
  setRendition(renditionOf(attr::Normal), out);
  // A terminal that erases in the current background is cleared in white on black; one that
  // erases in its default colours cannot be trusted to show black, so every cell is written.
  if ((caps_.bce || !caps_.colour) && !caps_.clear.empty()) {
    out += expand(caps_.clear);
    shown_.fill(kBlank);
    shownValid_ = true;
    row_ = 1;
    column_ = 1;
  } else {
    shownValid_ = false;
    row_ = 0;
  }
}

void TerminalPainter::paint(const TextScreen& screen, std::string& out) {
  if (!shownValid_) startFromNothing(out);
  const bool everything = !shownValid_;
  const bool eraseSafe = !caps_.el.empty() && (caps_.bce || !caps_.colour);
  const Rendition normal = renditionOf(attr::Normal);
  // A terminal that wraps as soon as the last column is written scrolls the whole screen when
  // the bottom right cell is written: that cell is left as the terminal shows it.
  const bool cornerScrolls = caps_.am && !caps_.xenl;

  for (int row = 1; row <= TextScreen::kRows; ++row) {
    Cell* shownRow = &shown_[(row - 1) * TextScreen::kColumns];
    int lastNonBlank = 0;
    for (int c = 1; c <= TextScreen::kColumns; ++c)
      if (!(screen.at(row, c) == kBlank)) lastNonBlank = c;

    const int lastColumn =
        cornerScrolls && row == TextScreen::kRows ? TextScreen::kColumns - 1 : TextScreen::kColumns;
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const Cell& cell = screen.at(row, column);
      if (!everything && shownRow[column - 1] == cell) continue;

      if (eraseSafe && column > lastNonBlank) {
        int changed = 0;
        for (int c = column; c <= TextScreen::kColumns; ++c)
          changed += everything || !(shownRow[c - 1] == kBlank);
        std::string erase = bestMove(row, column);
        if (!renditionKnown_ || !(rendition_ == normal)) erase += changeRendition(normal);
        erase += expand(caps_.el);
        if (static_cast<int>(erase.size()) < changed) {
          moveCursor(row, column, out);
          setRendition(normal, out);
          out += expand(caps_.el);
          std::fill(shownRow + column - 1, shownRow + TextScreen::kColumns, kBlank);
          break;
        }
      }

      if (column > lastColumn) {
        shownRow[column - 1] = cell;
        break;
      }
      moveCursor(row, column, out);
      setRendition(renditionOf(cell.attribute), out);
      std::string g = glyph(cell.ch);
      int run = 1;
      if (!caps_.rep.empty() && g.size() == 1 && static_cast<uint8_t>(g[0]) >= 0x20 &&
          static_cast<uint8_t>(g[0]) < 0x7F) {
        // Up to the last cell of the run that changes: the terminal already shows the rest.
        int same = 1;
        while (column + same <= lastColumn && screen.at(row, column + same) == cell) {
          if (everything || !(shownRow[column + same - 1] == cell)) run = same + 1;
          ++same;
        }
      }
      std::string repeat = run > 1 ? expand(caps_.rep, {g[0], run}) : std::string();
      if (run > 1 && !repeat.empty() && repeat.size() < static_cast<size_t>(run)) {
        out += repeat;
      } else {
        run = 1;
        out += g;
      }
      std::fill(shownRow + column - 1, shownRow + column - 1 + run, cell);
      column += run - 1;
      if (column == TextScreen::kColumns) {
        // At the right margin: the cursor waits there (xenl) or has wrapped to who knows where.
        column_ = 0;
        if (!caps_.xenl) row_ = 0;
      } else {
        column_ = column + 1;
      }
    }
  }
  shownValid_ = true;
}

}  // namespace platform
