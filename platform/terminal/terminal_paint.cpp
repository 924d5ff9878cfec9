#include "platform/terminal/terminal_paint.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <initializer_list>

#include "platform/pc/cp437.h"
#include "platform/terminal/curses_library.h"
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

// The same over moves kept elsewhere: nullptr for one that is not possible.
const std::string* shortestOf(std::initializer_list<const std::string*> options) {
  const std::string* best = nullptr;
  for (const std::string* option : options)
    if (option && (!best || option->size() < best->size())) best = option;
  return best;
}

const std::string* present(const std::optional<std::string>& move) {
  return move ? &*move : nullptr;
}

std::optional<std::string> parametric(const std::string& format, int n) {
  if (format.empty()) return std::nullopt;
  return expandCapability(format, {n});
}

std::optional<std::string> times(const std::string& piece, int n) {
  if (piece.empty()) return std::nullopt;
  return repeated(piece, n);
}

// A single-step move repeated: past 16 bytes a parametric or absolute move always serves.
std::optional<std::string> steps(const std::string& piece, int n) {
  if (piece.empty() || piece.size() * static_cast<size_t>(n) > 16) return std::nullopt;
  return repeated(piece, n);
}

// Padding ($<n>) left out: no terminal emulator needs it, and a pseudo-terminal's speed would turn
// it into dozens of NULs per move.
std::string withoutPadding(const char* text) {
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

}  // namespace

std::string expandThroughCurses(const std::string& format, std::initializer_list<int> parameters) {
  if (format.empty()) return {};
  int p[9] = {};  // tiparm reads its numbers as int
  size_t count = 0;
  for (int value : parameters) p[count++] = value;
  const char* text = format.c_str();
  if (count > 0) {
    text = curses::library().tiparm(text, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
    if (text == nullptr) return {};
  }
  return withoutPadding(text);
}

std::optional<std::string> expandPlainDecimal(const std::string& format,
                                              std::initializer_list<int> parameters) {
  int p[9] = {};
  size_t count = 0;
  for (int value : parameters)
    if (count < std::size(p)) p[count++] = value;
  // What was pushed and not yet printed: %p pushes, %d pops, one at a time here.
  int stack[2] = {};
  size_t depth = 0;
  std::string text;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      text += format[i];
      continue;
    }
    if (++i == format.size()) return std::nullopt;
    const char op = format[i];
    if (op == '%') {
      text += '%';
    } else if (op == 'i') {
      ++p[0];
      ++p[1];
    } else if (op == 'p' && i + 1 < format.size() && format[i + 1] >= '1' && format[i + 1] <= '9') {
      if (depth == std::size(stack)) return std::nullopt;
      stack[depth++] = p[format[++i] - '1'];
    } else if (op == 'd') {
      if (depth == 0) return std::nullopt;
      char digits[16];
      auto [end, error] = std::to_chars(digits, digits + sizeof digits, stack[--depth]);
      if (error != std::errc()) return std::nullopt;
      text.append(digits, end);
    } else {
      return std::nullopt;  // anything else (%c, %+, %{, %?, widths, ...) is curses' to expand
    }
  }
  if (depth != 0) return std::nullopt;
  return withoutPadding(text.c_str());
}

std::string expandCapability(const std::string& format, std::initializer_list<int> parameters) {
  if (format.empty()) return {};
  // The cursor moves of most entries are plain decimal parameters (\E[%i%p1%d;%p2%dH): read here
  // they cost a quarter of a tiparm, and the title alone asks for a few hundred.
  if (parameters.size() > 0)
    if (std::optional<std::string> plain = expandPlainDecimal(format, parameters)) return *plain;
  return expandThroughCurses(format, parameters);
}

Rendition renditionFor(uint8_t attribute, const TerminalCapabilities& caps) {
  Rendition r;
  r.bold = (attribute & 0x08) != 0 && !caps.bold.empty();
  r.blink = (attribute & 0x80) != 0 && !caps.blink.empty();
  int foreground = attribute & 0x07;
  int background = (attribute >> 4) & 0x07;
  bool normal = foreground == 7 && background == 0;
  bool reverse = foreground == 0 && background == 7;
  if (caps.colour) {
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
  if (r.reverse && caps.rev.empty()) r.reverse = false;
  return r;
}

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
  c.ed = stringCapability("ed");
  c.ech = stringCapability("ech");
  c.ind = stringCapability("ind");
  c.indn = stringCapability("indn");
  c.csr = stringCapability("csr");
  c.dl = stringCapability("dl");
  c.dl1 = stringCapability("dl1");
  c.il = stringCapability("il");
  c.il1 = stringCapability("il1");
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
  c.alternateScreen = !stringCapability("smcup").empty() && !stringCapability("rmcup").empty();
  c.colour =
      colour && !c.setaf.empty() && !c.setab.empty() && curses::library().tigetnum("colors") >= 8;
  return c;
}

bool terminfoCapabilities(const char* terminalName, TerminalCapabilities& out) {
  return terminfo::withEntry(terminalName, [&] { out = currentTerminalCapabilities(true); }) ==
         terminfo::Load::Loaded;
}

TerminalPainter::Expanded::Expanded(std::string format, int count, int width)
    : format_(std::move(format)), columns_(width) {
  if (!format_.empty()) {
    values_.resize(static_cast<size_t>(count));
    known_.resize(static_cast<size_t>(count));
  }
}

std::optional<std::string> TerminalPainter::Expanded::operator()(int n) const {
  const std::string* value = find(n);
  return value ? std::optional<std::string>(*value) : std::nullopt;
}

const std::string* TerminalPainter::Expanded::find(int n) const {
  if (n < 0 || static_cast<size_t>(n) >= values_.size()) return nullptr;
  const auto i = static_cast<size_t>(n);
  if (!known_[i]) {
    values_[i] = columns_ > 0 ? expandCapability(format_, {n / columns_, n % columns_})
                              : expandCapability(format_, {n});
    known_[i] = true;
  }
  return &values_[i];
}

TerminalPainter::TerminalPainter(TerminalCapabilities capabilities, bool utf8)
    : caps_(std::move(capabilities)), utf8_(utf8) {
  constexpr int kRows = TextScreen::kRows;
  constexpr int kColumns = TextScreen::kColumns;
  auto x = std::make_shared<Expansions>(Expansions{
      Expanded(caps_.cup, kRows * kColumns, kColumns),
      Expanded(caps_.cud, kRows),
      Expanded(caps_.cuu, kRows),
      Expanded(caps_.cuf, kColumns),
      Expanded(caps_.cub, kColumns),
      Expanded(caps_.hpa, kColumns),
      Expanded(caps_.vpa, kRows),
      Expanded(caps_.ech, kColumns + 1),
      expandCapability(caps_.cr),
      expandCapability(caps_.home),
      expandCapability(caps_.el),
      expandCapability(caps_.ed),
      {},
      {},
  });
  for (int attribute = 0; attribute < 256; ++attribute)
    x->renditions[static_cast<size_t>(attribute)] =
        renditionFor(static_cast<uint8_t>(attribute), caps_);
  // Once, not for every cell painted.
  for (int code = 0; code < 256; ++code) {
    std::string& bytes = x->glyphs[static_cast<size_t>(code)];
    if (utf8_)
      cp437::appendUtf8(bytes, cp437::toUnicode(static_cast<uint8_t>(code)));
    else
      bytes = std::string(1, cp437::toAscii(static_cast<uint8_t>(code)));
  }
  x_ = std::move(x);
}

void TerminalPainter::forget() {
  shownValid_ = false;
  row_ = 0;
  column_ = 0;
  renditionKnown_ = false;
}

std::string TerminalPainter::changeRendition(const Rendition& to) const {
  auto colours = [&](const Rendition* from) {
    std::string out;
    if (to.foreground >= 0 && (!from || from->foreground != to.foreground))
      out += expandCapability(caps_.setaf, {to.foreground});
    if (to.background >= 0 && (!from || from->background != to.background))
      out += expandCapability(caps_.setab, {to.background});
    return out;
  };
  std::optional<std::string> adding;
  const Rendition& from = rendition_;
  if (renditionKnown_ && !(from.bold && !to.bold) && !(from.blink && !to.blink) &&
      !(from.reverse && !to.reverse) && !(from.foreground >= 0 && to.foreground < 0) &&
      !(from.background >= 0 && to.background < 0)) {
    std::string out;
    if (to.bold && !from.bold) out += expandCapability(caps_.bold);
    if (to.blink && !from.blink) out += expandCapability(caps_.blink);
    if (to.reverse && !from.reverse) out += expandCapability(caps_.rev);
    adding = out + colours(&from);
  }
  std::optional<std::string> reset;
  if (!caps_.sgr0.empty()) {
    std::string out = expandCapability(caps_.sgr0);
    if (to.bold) out += expandCapability(caps_.bold);
    if (to.blink) out += expandCapability(caps_.blink);
    if (to.reverse) out += expandCapability(caps_.rev);
    reset = out + colours(nullptr);
  }
  std::optional<std::string> combined;
  if (!caps_.sgr.empty())
    combined = expandCapability(caps_.sgr, {0, 0, to.reverse, to.blink, 0, to.bold, 0, 0, 0}) +
               colours(nullptr);
  return shortest({adding, reset, combined}).value_or(std::string());
}

void TerminalPainter::setRendition(const Rendition& to, std::string& out) {
  if (renditionKnown_ && rendition_ == to) return;
  out += changeRendition(to);
  rendition_ = to;
  renditionKnown_ = true;
}

std::optional<std::string> TerminalPainter::rewrite(int row, int first, int last) const {
  // Longer than any cursor move: not worth building.
  constexpr size_t kLongest = 16;
  if (!shownValid_ || !renditionKnown_ || last - first + 1 > static_cast<int>(kLongest))
    return std::nullopt;
  std::string out;
  for (int c = first; c <= last; ++c) {
    const Cell& cell = shown_[(row - 1) * TextScreen::kColumns + (c - 1)];
    if (!(renditionOf(cell.attribute) == rendition_)) return std::nullopt;
    out += glyph(cell.ch);
    if (out.size() > kLongest) return std::nullopt;
  }
  return out;
}

std::string TerminalPainter::bestMove(int fromRow, int fromColumn, int row, int column) const {
  // The moves weighed are pointers to their bytes (nullptr: not possible here), most of them
  // into the tables of expanded capabilities: a move is weighed some ten ways each time.
  static const std::string kNothing;
  if (row == fromRow && column == fromColumn) return {};
  const std::string* absolute = x_->cup.find((row - 1) * TextScreen::kColumns + column - 1);
  if (row == 1 && column == 1 && !caps_.home.empty()) absolute = shortestOf({absolute, &x_->home});
  if (fromRow == 0) return absolute ? *absolute : std::string();

  // At the right margin a carriage return comes first; from there every move is sure.
  std::string prefix;
  if (fromColumn == 0) {
    if (caps_.cr.empty()) return absolute ? *absolute : std::string();
    prefix = x_->cr;
    fromColumn = 1;
  }

  const std::string* rowMove = &kNothing;
  std::optional<std::string> rowSteps;
  int down = row - fromRow;
  if (down > 0) {
    // A line feed may become CR LF on the way out, so it only moves down as such.
    if (caps_.cud1 != "\n") rowSteps = steps(caps_.cud1, down);
    rowMove = shortestOf({x_->cud.find(down), present(rowSteps), x_->vpa.find(row - 1)});
  } else if (down < 0) {
    rowSteps = steps(caps_.cuu1, -down);
    rowMove = shortestOf({x_->cuu.find(-down), present(rowSteps), x_->vpa.find(row - 1)});
  }

  const std::string* columnMove = &kNothing;
  std::optional<std::string> columnSteps, columnWritten;
  int right = column - fromColumn;
  if (right > 0) {
    columnSteps = steps(caps_.cuf1, right);
    columnWritten = rewrite(row, fromColumn, column - 1);
    columnMove = shortestOf({x_->cuf.find(right), present(columnSteps), present(columnWritten)});
  } else if (right < 0) {
    columnSteps = steps(caps_.cub1, -right);
    columnMove = shortestOf({x_->cub.find(-right), present(columnSteps)});
  }
  columnMove = shortestOf({columnMove, x_->hpa.find(column - 1)});
  // From the start of the row: nothing, a move right, or the cells before it written again.
  const std::string* fromStart = &kNothing;
  std::optional<std::string> startSteps, startWritten;
  if (column != 1) {
    startSteps = steps(caps_.cuf1, column - 1);
    startWritten = rewrite(row, 1, column - 1);
    fromStart = shortestOf({x_->cuf.find(column - 1), present(startSteps), present(startWritten)});
  }
  std::string returnThenAlong;
  if (!caps_.cr.empty() && fromColumn != 1 && fromStart) {
    returnThenAlong = x_->cr + *fromStart;
    columnMove = shortestOf({columnMove, &returnThenAlong});
  }

  std::optional<std::string> relative;
  if (rowMove && columnMove) relative = prefix + *rowMove + *columnMove;
  const std::string* relativeMove = present(relative);
  // Down by a carriage return and line feeds, then along the row.
  std::string byLineFeeds;
  if (down > 0 && caps_.cud1 == "\n" && !caps_.cr.empty() && fromStart) {
    byLineFeeds = x_->cr + repeated("\n", down) + *fromStart;
    relativeMove = shortestOf({relativeMove, &byLineFeeds});
  }
  const std::string* best = shortestOf({absolute, relativeMove});
  return best ? *best : std::string();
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
    out += expandCapability(caps_.clear);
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
  if (!shownValid_) {
    startFromNothing(out);
    paintCells(screen, out);
    return;
  }
  // Where rows moved up, each way the terminal can scroll them is tried against painting them
  // again, whole: what a scroll saves depends on the rows it brings in and the moves after it.
  std::vector<Scroll> scrolls = scrollCandidates(screen);
  if (scrolls.empty()) {
    paintCells(screen, out);
    return;
  }
  TerminalPainter best = *this;
  std::string bestBytes;
  best.paintCells(screen, bestBytes);
  for (const Scroll& how : scrolls) {
    TerminalPainter trial = *this;
    std::string bytes;
    if (!trial.scrollRows(how, screen, bytes)) continue;
    trial.paintCells(screen, bytes);
    if (bytes.size() < bestBytes.size()) {
      best = std::move(trial);
      bestBytes = std::move(bytes);
    }
  }
  *this = std::move(best);
  out += bestBytes;
}

std::vector<TerminalPainter::Scroll> TerminalPainter::scrollCandidates(
    const TextScreen& screen) const {
  constexpr int kRows = TextScreen::kRows;
  constexpr int kColumns = TextScreen::kColumns;
  auto shownRow = [&](int row) { return &shown_[(row - 1) * kColumns]; };
  auto same = [&](int shown, int wanted) {
    const Cell* cells = shownRow(shown);
    for (int c = 1; c <= kColumns; ++c)
      if (!(cells[c - 1] == screen.at(wanted, c))) return false;
    return true;
  };
  auto blank = [&](int wanted) {
    for (int c = 1; c <= kColumns; ++c)
      if (!(screen.at(wanted, c) == kBlank)) return false;
    return true;
  };
  bool changed[kRows + 1] = {};
  int changedRows = 0;
  for (int row = 1; row <= kRows; ++row) changedRows += changed[row] = !same(row, row);
  if (changedRows < 2) return {};

  // Each run of rows that a scroll by some distance would bring where they belong, by the rows
  // it saves painting; the four best are tried.
  struct Run {
    int top = 0, last = 0, saved = 0, by = 0;
  };
  std::vector<Run> runs;
  for (int by = 1; by < kRows; ++by) {
    Run current;
    for (int row = 1; row + by <= kRows + 1; ++row) {
      if (row + by <= kRows && same(row + by, row)) {
        if (current.top == 0) current = {row, row, 0, by};
        current.last = row;
        // A blank row counts where the rows the scroll brings in show black: deleting a line
        // may clear a row for less than erasing it.
        current.saved += changed[row] && (!blank(row) || caps_.bce || !caps_.colour);
        continue;
      }
      if (current.saved > 0) runs.push_back(current);
      current = Run();
    }
  }
  std::stable_sort(runs.begin(), runs.end(),
                   [](const Run& a, const Run& b) { return a.saved > b.saved; });
  if (runs.size() > 4) runs.resize(4);

  // Rows need not match whole: a panel whose frame moved up a row keeps most of its cells. Each
  // distance is scored twice: by the cells other than blanks that a scroll of the whole screen
  // would make right, and by all it would make right (the blanks it brings in too, where they
  // show black) less those it would spoil. The three best of each are tried.
  const bool blanksShowBlack = caps_.bce || !caps_.colour;
  std::vector<std::pair<int, int>> byText, byAll;  // (cells, distance)
  for (int by = 1; by < kRows; ++by) {
    int text = 0;
    int all = 0;
    for (int row = 1; row <= kRows; ++row) {
      if (!changed[row]) continue;
      const Cell* now = shownRow(row);
      const Cell* from = row + by <= kRows ? shownRow(row + by) : nullptr;
      for (int c = 1; c <= kColumns; ++c) {
        const Cell& wanted = screen.at(row, c);
        const bool rightNow = now[c - 1] == wanted;
        const bool rightAfter = from ? from[c - 1] == wanted : blanksShowBlack && wanted == kBlank;
        all += static_cast<int>(rightAfter) - static_cast<int>(rightNow);
        text += rightAfter && !rightNow && !(wanted == kBlank);
      }
    }
    if (text >= kColumns / 4) byText.push_back({text, by});
    if (all >= kColumns / 4) byAll.push_back({all, by});
  }
  std::vector<int> distances;
  for (auto* scored : {&byText, &byAll}) {
    std::sort(scored->rbegin(), scored->rend());
    for (size_t i = 0; i < scored->size() && i < 3; ++i)
      if (std::find(distances.begin(), distances.end(), (*scored)[i].second) == distances.end())
        distances.push_back((*scored)[i].second);
  }

  std::vector<Scroll> out;
  for (int by : distances)
    for (ScrollWith with :
         {ScrollWith::LineFeeds, ScrollWith::DeleteLines, ScrollWith::DeleteAndInsert})
      out.push_back({1, kRows, by, with});
  for (const Run& run : runs) {
    std::vector<std::pair<int, int>> regions = {{run.top, run.last + run.by}};
    if (run.last + run.by < kRows) regions.push_back({run.top, kRows});
    if (run.top > 1) regions.push_back({1, kRows});
    for (auto [top, bottom] : regions)
      for (ScrollWith with : {ScrollWith::LineFeeds, ScrollWith::DeleteLines,
                              ScrollWith::DeleteAndInsert, ScrollWith::Region})
        out.push_back({top, bottom, run.by, with});
  }
  return out;
}

bool TerminalPainter::scrollRows(const Scroll& how, const TextScreen& screen, std::string& out) {
  constexpr int kRows = TextScreen::kRows;
  const int n = how.by;
  auto lineFeeds = [&] {
    // The terminal's index at the bottom of the scrolling rows; a line feed may become CR LF on
    // the way out, which scrolls all the same but leaves the column unknown.
    std::optional<std::string> feeds = shortest({parametric(caps_.indn, n), times(caps_.ind, n)});
    if (!feeds) return false;
    out += *feeds;
    column_ = 0;
    return true;
  };
  auto deleteLines = [&](int count) {
    std::optional<std::string> bytes =
        shortest({parametric(caps_.dl, count), times(caps_.dl1, count)});
    if (bytes) out += *bytes;
    return bytes.has_value();
  };
  auto insertLines = [&](int count) {
    std::optional<std::string> bytes =
        shortest({parametric(caps_.il, count), times(caps_.il1, count)});
    if (bytes) out += *bytes;
    return bytes.has_value();
  };
  // The rows the scroll brings in are blank in the current background where the terminal
  // erases so, and in its default colours elsewhere.
  setRendition(renditionOf(attr::Normal), out);
  switch (how.with) {
    case ScrollWith::LineFeeds:
      // On the normal screen the rows scrolled off (by line feeds, and in some terminals off
      // the top of a scrolling region too) would stay in the scrollback: there the scroll
      // deletes lines or nothing.
      if (how.top != 1 || how.bottom != kRows || !caps_.alternateScreen || terminalRows_ != kRows)
        return false;
      moveCursor(kRows, row_ == kRows && column_ > 0 ? column_ : 1, out);
      if (!lineFeeds()) return false;
      break;
    case ScrollWith::DeleteLines:
      if (how.bottom != kRows || terminalRows_ != kRows) return false;
      moveCursor(how.top, 1, out);
      if (!deleteLines(n)) return false;
      column_ = 0;  // the column after a deletion differs between terminals
      break;
    case ScrollWith::DeleteAndInsert:
      // On a screen of 25 rows a deletion alone serves; on a larger one the rows below move
      // up with it, and the insertion puts them back.
      if (how.bottom == kRows && terminalRows_ == kRows) return false;
      moveCursor(how.top, 1, out);
      if (!deleteLines(n)) return false;
      column_ = 0;
      moveCursor(how.bottom - n + 1, 1, out);
      if (!insertLines(n)) return false;
      column_ = 0;
      break;
    case ScrollWith::Region:
      if (caps_.csr.empty() || (how.top == 1 && how.bottom == kRows) || !caps_.alternateScreen)
        return false;
      // Setting the scrolling region moves the cursor (home, on most terminals).
      out += expandCapability(caps_.csr, {how.top - 1, how.bottom - 1});
      row_ = 0;
      moveCursor(how.bottom, 1, out);
      if (!lineFeeds()) return false;
      out += expandCapability(caps_.csr, {0, terminalRows_ - 1});
      row_ = 0;
      break;
  }

  const bool blanksShowBlack = caps_.bce || !caps_.colour;
  // The bottom right cell that a terminal wrapping at once never had written may now move up.
  const bool cornerUnknown = caps_.am && !caps_.xenl && how.bottom == kRows;
  for (int row = how.top; row <= how.bottom; ++row) {
    Cell* cells = &shown_[(row - 1) * TextScreen::kColumns];
    if (row + n <= how.bottom) {
      std::copy_n(&shown_[(row + n - 1) * TextScreen::kColumns], TextScreen::kColumns, cells);
      if (cornerUnknown && row + n == kRows) {
        cells[TextScreen::kColumns - 1] = screen.at(row, TextScreen::kColumns);
        cells[TextScreen::kColumns - 1].ch ^= 1;
      }
      continue;
    }
    for (int c = 1; c <= TextScreen::kColumns; ++c) {
      // A blank in the terminal's default colours matches no cell: all are painted again.
      cells[c - 1] = kBlank;
      if (!blanksShowBlack) {
        cells[c - 1] = screen.at(row, c);
        cells[c - 1].ch ^= 1;
      }
    }
  }
  return true;
}

void TerminalPainter::paintCells(const TextScreen& screen, std::string& out) {
  const bool everything = !shownValid_;
  // Erasing fills with black where the terminal erases in the current background, or where it
  // has no colours at all.
  const bool blanksShowBlack = caps_.bce || !caps_.colour;
  const bool eraseSafe = !caps_.el.empty() && blanksShowBlack;
  const bool eraseCharactersSafe = !caps_.ech.empty() && blanksShowBlack;
  const Rendition normal = renditionOf(attr::Normal);
  // A terminal that wraps as soon as the last column is written scrolls the whole screen when
  // the bottom right cell is written: that cell is left as the terminal shows it.
  const bool cornerScrolls = caps_.am && !caps_.xenl;
  auto toNormal = [&] {
    return renditionKnown_ && rendition_ == normal ? std::string() : changeRendition(normal);
  };

  // The last row with anything but blanks: below it, erasing to the end of the screen serves.
  int lastNonBlankRow = 0;
  for (int row = 1; row <= TextScreen::kRows; ++row)
    for (int c = 1; c <= TextScreen::kColumns; ++c)
      if (!(screen.at(row, c) == kBlank)) lastNonBlankRow = row;

  for (int row = 1; row <= TextScreen::kRows; ++row) {
    Cell* shownRow = &shown_[(row - 1) * TextScreen::kColumns];
    auto changedAt = [&](int c) { return everything || !(shownRow[c - 1] == screen.at(row, c)); };
    int lastNonBlank = 0;
    for (int c = 1; c <= TextScreen::kColumns; ++c)
      if (!(screen.at(row, c) == kBlank)) lastNonBlank = c;

    const int lastColumn =
        cornerScrolls && row == TextScreen::kRows ? TextScreen::kColumns - 1 : TextScreen::kColumns;
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const Cell& cell = screen.at(row, column);
      if (!changedAt(column)) continue;

      if (eraseSafe && column > lastNonBlank) {
        // The rest of the row, or of the screen, is blank.
        const bool toTheEnd = !caps_.ed.empty() && row >= lastNonBlankRow;
        int changed = 0;
        const int lastRow = toTheEnd ? TextScreen::kRows : row;
        for (int r = row; r <= lastRow; ++r)
          for (int c = r == row ? column : 1; c <= TextScreen::kColumns; ++c)
            changed += everything || !(shown_[(r - 1) * TextScreen::kColumns + c - 1] == kBlank);
        const std::string& eraseBytes = toTheEnd ? x_->ed : x_->el;
        // The erase may as well begin at blanks already shown before the first change, where
        // the cursor gets to for less (the start of the row, after a line feed).
        int from = column;
        while (from > 1 && shownRow[from - 2] == kBlank && screen.at(row, from - 1) == kBlank)
          --from;
        if (bestMove(row, from).size() >= bestMove(row, column).size()) from = column;
        std::string erase = bestMove(row, from) + toNormal() + eraseBytes;
        if (static_cast<int>(erase.size()) < changed) {
          moveCursor(row, from, out);
          setRendition(normal, out);
          out += eraseBytes;
          std::fill(shownRow + column - 1, shown_.data() + lastRow * TextScreen::kColumns, kBlank);
          if (toTheEnd) {
            shownValid_ = true;
            return;
          }
          break;
        }
      }

      if (eraseCharactersSafe && cell == kBlank) {
        // A run of blanks inside the row: erased where that and the move past it cost less
        // than writing the blanks.
        int end = column;
        while (end < TextScreen::kColumns && screen.at(row, end + 1) == kBlank) ++end;
        int lastChanged = column;
        for (int c = column; c <= end; ++c)
          if (changedAt(c)) lastChanged = c;
        const int count = lastChanged - column + 1;
        int next = 0;
        for (int c = lastChanged + 1; c <= TextScreen::kColumns && next == 0; ++c)
          if (changedAt(c)) next = c;
        if (count >= 3) {
          const std::string erase = at(x_->ech, count).value_or(std::string());
          size_t written = static_cast<size_t>(count);
          if (!caps_.rep.empty())
            written = std::min(written, 1 + expandCapability(caps_.rep, {' ', count - 1}).size());
          size_t eraseCost = erase.size();
          if (next > 0) {
            eraseCost += bestMove(row, column, row, next).size();
            written += bestMove(row, lastChanged + 1, row, next).size();
          }
          if (eraseCost < written) {
            moveCursor(row, column, out);
            setRendition(normal, out);
            out += erase;
            std::fill(shownRow + column - 1, shownRow + lastChanged, kBlank);
            column = lastChanged;
            continue;
          }
        }
      }

      if (column > lastColumn) {
        shownRow[column - 1] = cell;
        break;
      }
      moveCursor(row, column, out);
      setRendition(renditionOf(cell.attribute), out);
      const std::string& g = glyph(cell.ch);
      int run = 1;
      if (!caps_.rep.empty() && g.size() == 1 && static_cast<uint8_t>(g[0]) >= 0x20 &&
          static_cast<uint8_t>(g[0]) < 0x7F) {
        // Up to the last cell of the run that changes: the terminal already shows the rest.
        int same = 1;
        while (column + same <= lastColumn && screen.at(row, column + same) == cell) {
          if (changedAt(column + same)) run = same + 1;
          ++same;
        }
      }
      std::string repeat = run > 1 ? expandCapability(caps_.rep, {g[0], run}) : std::string();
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
