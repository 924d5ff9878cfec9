#include "bench/terminal_least.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "platform/pc/cp437.h"

namespace bench {
namespace {

using platform::TextScreen;

constexpr int kRows = TextScreen::kRows;
constexpr int kColumns = TextScreen::kColumns;
constexpr int kCells = kRows * kColumns;
constexpr int kUnknownColumn = kColumns + 1;
constexpr int kInfinity = INT_MAX / 4;

int code(const platform::Cell& cell) {
  return cell.ch | cell.attribute << 8;
}

const int kBlankCode = code(platform::Cell{});

std::optional<std::string> times(const std::string& piece, int n) {
  if (piece.empty()) return std::nullopt;
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

std::optional<std::string> parametric(const std::string& format, int n) {
  if (format.empty()) return std::nullopt;
  return platform::expandCapability(format, {n});
}

void keepShorter(std::optional<std::string>& best, const std::optional<std::string>& option) {
  if (option && (!best || option->size() < best->size())) best = option;
}

std::string glyph(uint8_t ch) {
  std::string bytes;
  platform::cp437::appendUtf8(bytes, platform::cp437::toUnicode(ch));
  return bytes;
}

}  // namespace

bool LeastBytes::load(const std::string& terminal) {
  if (!platform::terminfoCapabilities(terminal.c_str(), caps_)) return false;
  // The few strings the painter does not keep; read the same way, cur_term put back after.
  TERMINAL* saved = cur_term;
  int error = 0;
  if (setupterm(const_cast<char*>(terminal.c_str()), 1, &error) == OK) {
    auto string = [](const char* name) {
      const char* value = tigetstr(const_cast<char*>(name));
      if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return std::string();
      return platform::expandCapability(value);
    };
    smcup_ = string("smcup");
    smkx_ = string("smkx");
    civis_ = string("civis");
    cnorm_ = string("cnorm");
    bel_ = string("bel");
    const char* ss = tigetstr(const_cast<char*>("Ss"));
    if (ss != nullptr && ss != reinterpret_cast<const char*>(-1) && !string("Se").empty()) {
      blockCursor_ = platform::expandCapability(ss, {2});
      underlineCursor_ = platform::expandCapability(ss, {4});
    }
    del_curterm(set_curterm(saved));
  }
  looks_.clear();
  sgrCache_.clear();
  moveCache_.assign(static_cast<size_t>(26 * 82 * 26 * 81), -1);
  return true;
}

int LeastBytes::lookOf(uint8_t attribute) {
  const Look r = platform::renditionFor(attribute, caps_);
  auto found = std::find(looks_.begin(), looks_.end(), r);
  if (found != looks_.end()) return static_cast<int>(found - looks_.begin());
  looks_.push_back(r);
  return static_cast<int>(looks_.size()) - 1;
}

// The shortest SGR the entry allows: adding to what is in force, a reset and what is wanted, or
// sgr with the colours after it.
const std::string& LeastBytes::sgr(int from, int to) {
  static const std::string kNothing;
  if (from == to) return kNothing;
  auto cached = sgrCache_.find({from, to});
  if (cached != sgrCache_.end()) return cached->second;
  const Look& want = looks_[static_cast<size_t>(to)];
  auto colours = [&](const Look* had) {
    std::string out;
    if (want.foreground >= 0 && (!had || had->foreground != want.foreground))
      out += platform::expandCapability(caps_.setaf, {want.foreground});
    if (want.background >= 0 && (!had || had->background != want.background))
      out += platform::expandCapability(caps_.setab, {want.background});
    return out;
  };
  std::optional<std::string> best;
  if (from >= 0) {
    const Look& had = looks_[static_cast<size_t>(from)];
    if (!(had.bold && !want.bold) && !(had.blink && !want.blink) &&
        !(had.reverse && !want.reverse) && !(had.foreground >= 0 && want.foreground < 0) &&
        !(had.background >= 0 && want.background < 0)) {
      std::string out;
      if (want.bold && !had.bold) out += platform::expandCapability(caps_.bold);
      if (want.blink && !had.blink) out += platform::expandCapability(caps_.blink);
      if (want.reverse && !had.reverse) out += platform::expandCapability(caps_.rev);
      keepShorter(best, out + colours(&had));
    }
  }
  if (!caps_.sgr0.empty()) {
    std::string out = platform::expandCapability(caps_.sgr0);
    if (want.bold) out += platform::expandCapability(caps_.bold);
    if (want.blink) out += platform::expandCapability(caps_.blink);
    if (want.reverse) out += platform::expandCapability(caps_.rev);
    keepShorter(best, out + colours(nullptr));
  }
  if (!caps_.sgr.empty())
    keepShorter(best, platform::expandCapability(
                          caps_.sgr, {0, 0, want.reverse, want.blink, 0, want.bold, 0, 0, 0}) +
                          colours(nullptr));
  return sgrCache_[{from, to}] = best.value_or(std::string());
}

// Every pure cursor move the entry has, the cheapest; passing over cells by writing them again is
// the search's own business. From row 0 only an absolute move is sure; from an unknown column a
// carriage return or an absolute column comes first.
std::string LeastBytes::move(int fromRow, int fromColumn, int toRow, int toColumn) {
  if (fromRow == toRow && fromColumn == toColumn) return {};
  std::optional<std::string> best;
  if (!caps_.cup.empty()) best = platform::expandCapability(caps_.cup, {toRow - 1, toColumn - 1});
  if (toRow == 1 && toColumn == 1 && !caps_.home.empty())
    keepShorter(best, platform::expandCapability(caps_.home));
  if (fromRow == 0) return best.value_or(std::string());

  std::optional<std::string> rowMove;
  const int down = toRow - fromRow;
  if (down == 0) {
    rowMove = std::string();
  } else if (down > 0) {
    keepShorter(rowMove, parametric(caps_.cud, down));
    if (caps_.cud1 != "\n") keepShorter(rowMove, times(caps_.cud1, down));
    keepShorter(rowMove, parametric(caps_.vpa, toRow - 1));
  } else {
    keepShorter(rowMove, parametric(caps_.cuu, -down));
    keepShorter(rowMove, times(caps_.cuu1, -down));
    keepShorter(rowMove, parametric(caps_.vpa, toRow - 1));
  }
  std::optional<std::string> columnMove;
  if (fromColumn != kUnknownColumn) {
    const int right = toColumn - fromColumn;
    if (right == 0) {
      columnMove = std::string();
    } else if (right > 0) {
      keepShorter(columnMove, parametric(caps_.cuf, right));
      keepShorter(columnMove, times(caps_.cuf1, right));
    } else {
      keepShorter(columnMove, parametric(caps_.cub, -right));
      keepShorter(columnMove, times(caps_.cub1, -right));
    }
  }
  keepShorter(columnMove, parametric(caps_.hpa, toColumn - 1));
  std::optional<std::string> fromStart;
  if (toColumn == 1) fromStart = std::string();
  keepShorter(fromStart, parametric(caps_.cuf, toColumn - 1));
  keepShorter(fromStart, times(caps_.cuf1, toColumn - 1));
  if (!caps_.cr.empty() && fromStart)
    keepShorter(columnMove, platform::expandCapability(caps_.cr) + *fromStart);
  if (rowMove && columnMove) keepShorter(best, *rowMove + *columnMove);
  // A line feed may go out as CR LF: it moves down only from the start of a row.
  if (down > 0 && caps_.cud1 == "\n" && !caps_.cr.empty() && fromStart)
    keepShorter(best, platform::expandCapability(caps_.cr) +
                          std::string(static_cast<size_t>(down), '\n') + *fromStart);
  return best.value_or(std::string());
}

int LeastBytes::moveCost(int fromRow, int fromColumn, int toRow, int toColumn) {
  size_t index = static_cast<size_t>(((fromRow * 82 + fromColumn) * 26 + toRow) * 81 + toColumn);
  short& cost = moveCache_[index];
  if (cost < 0) cost = static_cast<short>(move(fromRow, fromColumn, toRow, toColumn).size());
  return cost;
}

// The search over the cells: a shortest path through states (every changed cell before q done,
// where the cursor is, the rendition in force), q only ever growing.
std::string LeastBytes::cells(const Shown& from, const TextScreen& after, bool placeCursor,
                              Shown& to) {
  const bool cornerLeftAlone = caps_.am && !caps_.xenl;
  const bool eraseLeavesBlack = caps_.bce || !caps_.colour;
  const int normal = lookOf(platform::attr::Normal);

  std::vector<int> want(kCells), look(kCells);
  std::vector<std::string> glyphs(kCells);
  std::vector<bool> changed(kCells);
  for (int q = 0; q < kCells; ++q) {
    const platform::Cell& cell = after.at(q / kColumns + 1, q % kColumns + 1);
    want[q] = code(cell);
    look[q] = lookOf(cell.attribute);
    glyphs[q] = glyph(cell.ch);
    changed[q] = from.cells[q] != want[q];
  }
  if (cornerLeftAlone) changed[kCells - 1] = false;
  const int looks = static_cast<int>(looks_.size());
  for (int l = -1; l < looks; ++l)
    for (int m = 0; m < looks; ++m) sgr(l, m);

  std::vector<int> nextChanged(kCells + 1, kCells);
  for (int q = kCells - 1; q >= 0; --q) nextChanged[q] = changed[q] ? q : nextChanged[q + 1];
  std::vector<int> blankRun(kCells + 1, 0);  // blanks wanted from q to the end of its row
  for (int q = kCells - 1; q >= 0; --q)
    blankRun[q] =
        want[q] != kBlankCode ? 0 : (q % kColumns == kColumns - 1 ? 1 : blankRun[q + 1] + 1);
  std::vector<bool> blankToEnd(kCells + 1, true);
  for (int q = kCells - 1; q >= 0; --q) blankToEnd[q] = want[q] == kBlankCode && blankToEnd[q + 1];
  std::vector<int> echCost(kColumns + 1, kInfinity), repCost(kColumns + 1, kInfinity);
  for (int n = 1; n <= kColumns; ++n) {
    if (eraseLeavesBlack && !caps_.ech.empty())
      echCost[n] = static_cast<int>(platform::expandCapability(caps_.ech, {n}).size());
    if (!caps_.rep.empty())
      repCost[n] = static_cast<int>(platform::expandCapability(caps_.rep, {'x', n}).size());
  }
  const int elCost = eraseLeavesBlack && !caps_.el.empty()
                         ? static_cast<int>(platform::expandCapability(caps_.el).size())
                         : kInfinity;
  const int edCost = eraseLeavesBlack && !caps_.ed.empty()
                         ? static_cast<int>(platform::expandCapability(caps_.ed).size())
                         : kInfinity;

  // State (q, where, look): where 0: the cursor at q; 1: q starts a row and the cursor is at the
  // right margin of the row before; 2: nobody knows where. Look `looks` is unknown.
  enum Kind { kMove, kWrite, kRepeat, kErase, kEraseLine, kBridge };
  struct Step {
    int previous = -1;
    Kind kind = kMove;
    int n = 0;
  };
  const int lookStates = looks + 1;
  auto index = [&](int q, int where, int l) { return (q * 3 + where) * lookStates + l; };
  const int states = (kCells + 1) * 3 * lookStates;
  std::vector<int> cost(static_cast<size_t>(states), kInfinity);
  std::vector<Step> how(static_cast<size_t>(states));
  auto sgrCost = [&](int l, int m) { return static_cast<int>(sgr(l == looks ? -1 : l, m).size()); };
  auto position = [&](int q, int where) -> std::pair<int, int> {
    if (where == 0) return {q / kColumns + 1, q % kColumns + 1};
    if (where == 1) return {q / kColumns, kUnknownColumn};
    return {0, 0};
  };
  auto relax = [&](int target, int value, Step step) {
    if (value < cost[static_cast<size_t>(target)]) {
      cost[static_cast<size_t>(target)] = value;
      how[static_cast<size_t>(target)] = step;
    }
  };

  // The start: where the cursor really is.
  const int startLook = from.look < 0 ? looks : from.look;
  int bestFinish = kInfinity;
  int finishFrom = -1;  // the state the final move starts from; -2: the start itself
  // The cursor is placed at a key wait, where it is shown.
  const bool finalMove = placeCursor && after.cursorVisible();
  auto finishCost = [&](int row, int column) {
    return finalMove ? moveCost(row, column, after.cursorRow(), after.cursorColumn()) : 0;
  };

  const int first = nextChanged[0];
  // A separate start state holds the real cursor; it is state `states` in `how`.
  how.push_back({});
  cost.push_back(0);
  const int start = states;
  auto startPosition = std::pair<int, int>{from.row, from.row == 0 ? 0 : from.column};
  if (first == kCells) {
    bestFinish = finishCost(startPosition.first, startPosition.second);
    finishFrom = start;
  } else {
    const int rowStart = first / kColumns * kColumns;
    relax(index(first, 0, startLook),
          moveCost(startPosition.first, startPosition.second, first / kColumns + 1,
                   first % kColumns + 1),
          {start, kMove, first});
    relax(index(rowStart, 0, startLook),
          moveCost(startPosition.first, startPosition.second, first / kColumns + 1, 1),
          {start, kMove, rowStart});
    // Where the cursor is before the first change, it may stay.
    if (from.row > 0 && from.column <= kColumns) {
      int q0 = (from.row - 1) * kColumns + from.column - 1;
      if (q0 <= first) relax(index(q0, 0, startLook), 0, {start, kMove, q0});
    } else if (from.row > 0 && from.row * kColumns <= first) {
      relax(index(from.row * kColumns, 1, startLook), 0, {start, kMove, from.row * kColumns});
    }
  }

  // After an erase the cursor has stayed where it began: on to the next change, or the end. The
  // erase's step (its count in `n`) is kept with the state it leads to; one that ends the
  // search is kept past the states, and finishFrom points there.
  auto afterErase = [&](int from_q, int through, int value, Step step) {
    auto [row, column] = position(from_q, 0);
    int next = nextChanged[through];
    if (next == kCells) {
      int total = value + finishCost(row, column);
      if (total < bestFinish) {
        bestFinish = total;
        finishFrom = -3 - static_cast<int>(how.size());
        how.push_back(step);  // the erase's own step, kept past the states
      }
      return;
    }
    relax(index(next, 0, normal),
          value + moveCost(row, column, next / kColumns + 1, next % kColumns + 1), step);
    int rowStart = next / kColumns * kColumns;
    if (rowStart > from_q)
      relax(index(rowStart, 0, normal), value + moveCost(row, column, next / kColumns + 1, 1),
            step);
  };

  for (int q = 0; q <= kCells; ++q) {
    for (int where : {2, 1, 0}) {  // the moves out of 2 and 1 land on 0 at the same q
      for (int l = 0; l < lookStates; ++l) {
        const int self = index(q, where, l);
        const int here = cost[static_cast<size_t>(self)];
        if (here >= kInfinity) continue;
        auto [row, column] = position(q, where);
        const int t = q < kCells ? nextChanged[q] : kCells;
        if (t == kCells) {
          int total = here + finishCost(row, column);
          if (total < bestFinish) {
            bestFinish = total;
            finishFrom = self;
          }
          continue;
        }
        const int rowStart = t / kColumns * kColumns;
        // Moves to the next change, or to the start of its row (to write the cells before it
        // again); from the middle of that row, a return and the cells before it.
        if (where != 0 || q < t) {
          relax(index(t, 0, l), here + moveCost(row, column, t / kColumns + 1, t % kColumns + 1),
                {self, kMove, t});
          if (rowStart > q || (where != 0 && rowStart >= q))
            relax(index(rowStart, 0, l), here + moveCost(row, column, t / kColumns + 1, 1),
                  {self, kMove, rowStart});
          if (where == 0 && rowStart < q && q / kColumns == t / kColumns && !caps_.cr.empty()) {
            int value = here + moveCost(row, column, row, 1);
            int current = l;
            for (int c = rowStart; c < t; ++c) {
              value += sgrCost(current, look[c]) + static_cast<int>(glyphs[c].size());
              current = look[c];
            }
            relax(index(t, 0, current), value, {self, kBridge, t});
          }
        }
        if (where != 0) continue;
        const bool sameRow = q / kColumns == t / kColumns;
        if (q < t && !sameRow) continue;  // nothing to write here: only a move
        const bool writable = !(cornerLeftAlone && q == kCells - 1);
        const int endOfRow = q / kColumns * kColumns + kColumns;
        auto landing = [&](int next) { return next % kColumns == 0 ? (caps_.xenl ? 1 : 2) : 0; };
        if (writable) {
          int value = here + sgrCost(l, look[q]) + static_cast<int>(glyphs[q].size());
          relax(index(q + 1, landing(q + 1), look[q]), value, {self, kWrite, 1});
          // A run of one character sent as one byte, repeated.
          const std::string& g = glyphs[q];
          if (repCost[2] < kInfinity && g.size() == 1 && g[0] >= 0x20 && g[0] < 0x7F) {
            int n = 1;
            while (q + n < endOfRow && want[q + n] == want[q] &&
                   !(cornerLeftAlone && q + n == kCells - 1)) {
              ++n;
              relax(index(q + n, landing(q + n), look[q]), here + sgrCost(l, look[q]) + repCost[n],
                    {self, kRepeat, n});
            }
          }
        }
        if (want[q] == kBlankCode && eraseLeavesBlack) {
          const int base = here + sgrCost(l, normal);
          if (echCost[1] < kInfinity)
            for (int n = 1; n <= blankRun[q]; ++n)
              if (changed[q + n - 1]) afterErase(q, q + n, base + echCost[n], {self, kErase, n});
          if (elCost < kInfinity && q + blankRun[q] == endOfRow)
            afterErase(q, endOfRow, base + elCost, {self, kEraseLine, 0});
          if (edCost < kInfinity && blankToEnd[q])
            afterErase(q, kCells, base + edCost, {self, kEraseLine, 1});
        }
      }
    }
  }

  // The path back from the finish, then its bytes forward.
  std::vector<std::pair<int, Step>> path;  // (state reached or -1, step)
  int at = finishFrom;
  if (at <= -3) {
    Step erase = how[static_cast<size_t>(-3 - at)];
    path.push_back({-1, erase});
    at = erase.previous;
  }
  while (at != start && at >= 0) {
    Step step = how[static_cast<size_t>(at)];
    path.push_back({at, step});
    at = step.previous;
  }
  std::reverse(path.begin(), path.end());

  std::string out;
  int row = from.row, column = from.row == 0 ? 0 : from.column;
  int current = from.look;
  auto setLook = [&](int m) {
    out += sgr(current, m);
    current = m;
  };
  auto stateQ = [&](int state) { return state / (3 * lookStates); };
  for (auto& [state, step] : path) {
    int previous = step.previous;
    int q = previous == start ? 0 : stateQ(previous);
    switch (step.kind) {
      case kMove: {
        auto [toRow, toColumn] = position(stateQ(state), state / lookStates % 3);
        out += move(row, column, toRow, toColumn);
        row = toRow, column = toColumn;
        break;
      }
      case kBridge: {
        int target = stateQ(state);
        out += move(row, column, row, 1);
        for (int c = target / kColumns * kColumns; c < target; ++c) {
          setLook(look[c]);
          out += glyphs[c];
        }
        column = target % kColumns + 1;
        break;
      }
      case kWrite:
      case kRepeat: {
        setLook(look[q]);
        int n = step.kind == kWrite ? 1 : step.n;
        out += step.kind == kWrite ? glyphs[q]
                                   : platform::expandCapability(caps_.rep, {glyphs[q][0], n});
        int next = q + n;
        if (next % kColumns == 0) {
          row = caps_.xenl ? next / kColumns : 0;
          column = kUnknownColumn;
        } else {
          column = next % kColumns + 1;
        }
        break;
      }
      case kErase:
      case kEraseLine: {
        setLook(normal);
        out += step.kind == kErase ? platform::expandCapability(caps_.ech, {step.n})
               : step.n == 0       ? platform::expandCapability(caps_.el)
                                   : platform::expandCapability(caps_.ed);
        if (state >= 0) {
          int target = stateQ(state);
          out += move(row, column, target / kColumns + 1, target % kColumns + 1);
          row = target / kColumns + 1, column = target % kColumns + 1;
        }
        break;
      }
    }
  }
  if (finalMove) {
    out += move(row, column, after.cursorRow(), after.cursorColumn());
    row = after.cursorRow(), column = after.cursorColumn();
  }
  for (int q = 0; q < kCells; ++q)
    if (changed[q]) to.cells[q] = want[q];
  to.row = row;
  to.column = row == 0 ? 0 : column;
  to.look = current;
  return out;
}

// Each way the entry scrolls rowMove that the terminal shows to where the screen now has them: the
// bytes of the scroll, and what the terminal shows after it.
std::vector<std::pair<std::string, LeastBytes::Shown>> LeastBytes::scrolls(
    const Shown& from, const TextScreen& after) {
  std::vector<std::pair<std::string, Shown>> out;
  auto rowMatches = [&](int shownRow, int wantedRow) {
    for (int c = 1; c <= kColumns; ++c)
      if (from.cells[(shownRow - 1) * kColumns + c - 1] != code(after.at(wantedRow, c)))
        return false;
    return true;
  };
  const bool eraseLeavesBlack = caps_.bce || !caps_.colour;
  const int normal = lookOf(platform::attr::Normal);
  for (int by = 1; by < kRows; ++by) {
    // The regions tried: the whole screen at every distance (rows that match only in part may
    // be worth it), and around each run of rows that would land whole where they belong.
    std::vector<std::pair<int, int>> regions = {{1, kRows}};
    for (int top = 1; top + by <= kRows; ++top) {
      if (!rowMatches(top + by, top) || (top > 1 && rowMatches(top - 1 + by, top - 1))) continue;
      int last = top;
      bool useful = false;
      while (last + 1 + by <= kRows && rowMatches(last + 1 + by, last + 1)) ++last;
      for (int r = top; r <= last; ++r) useful = useful || !rowMatches(r, r);
      if (!useful) continue;
      for (auto region :
           {std::pair{top, last + by}, std::pair{top, kRows}, std::pair{1, last + by}})
        if (std::find(regions.begin(), regions.end(), region) == regions.end())
          regions.push_back(region);
    }
    {
      for (auto [first, bottom] : regions) {
        auto moved = [&](Shown shown) {
          for (int r = first; r <= bottom; ++r)
            for (int c = 0; c < kColumns; ++c)
              shown.cells[(r - 1) * kColumns + c] = r + by <= bottom
                                                        ? from.cells[(r + by - 1) * kColumns + c]
                                                        : (eraseLeavesBlack ? kBlankCode : -1);
          if (caps_.am && !caps_.xenl && bottom == kRows && kRows - by >= first)
            shown.cells[(kRows - by) * kColumns - 1] = -1;
          return shown;
        };
        std::string look = sgr(from.look, normal);
        auto feeds = [&]() {
          std::optional<std::string> best = parametric(caps_.indn, by);
          keepShorter(best, times(caps_.ind, by));
          return best;
        };
        auto lineMoves = [&](const std::string& many, const std::string& one) {
          std::optional<std::string> best = parametric(many, by);
          keepShorter(best, times(one, by));
          return best;
        };
        auto add = [&](const std::string& bytes, int row, int column) {
          Shown shown = moved(from);
          shown.look = normal;
          shown.row = row;
          shown.column = row == 0 ? 0 : column;
          out.push_back({look + bytes, shown});
        };
        int fromColumn = from.row == 0 ? 0 : from.column;
        // On the normal screen rows scrolled off the top (of the screen, or in some terminals
        // of a scrolling region) go into the scrollback: there only deleted lines move rows
        // up.
        if (first == 1 && bottom == kRows && caps_.alternateScreen) {
          if (auto f = feeds())
            add(move(from.row, fromColumn, kRows,
                     from.row == kRows && from.column <= kColumns ? from.column : 1) +
                    *f,
                kRows, kUnknownColumn);
        }
        if (bottom == kRows) {
          if (auto d = lineMoves(caps_.dl, caps_.dl1))
            add(move(from.row, fromColumn, first, 1) + *d, first, kUnknownColumn);
        } else {
          auto d = lineMoves(caps_.dl, caps_.dl1);
          auto i = lineMoves(caps_.il, caps_.il1);
          if (d && i)
            add(move(from.row, fromColumn, first, 1) + *d +
                    move(first, kUnknownColumn, bottom - by + 1, 1) + *i,
                bottom - by + 1, kUnknownColumn);
        }
        if (!caps_.csr.empty() && !(first == 1 && bottom == kRows) && caps_.alternateScreen)
          if (auto f = feeds())
            add(platform::expandCapability(caps_.csr, {first - 1, bottom - 1}) +
                    move(0, 0, bottom, 1) + *f +
                    platform::expandCapability(caps_.csr, {0, kRows - 1}),
                0, 0);
      }
    }
  }
  return out;
}

std::string LeastBytes::change(Shown& shown, const TextScreen& after, bool placeCursor) {
  // The cursor shown or hidden, and its shape where it shows and the entry can set it.
  std::string visibility;
  const int visible = after.cursorVisible() ? 1 : 0;
  const int block = after.cursorShape().isBlock() ? 1 : 0;
  if (placeCursor && shown.cursorVisible != visible) visibility = visible ? cnorm_ : civis_;
  const bool shape = placeCursor && visible && !blockCursor_.empty() && shown.cursorBlock != block;
  if (shape) visibility += block ? blockCursor_ : underlineCursor_;
  Shown best = shown;
  std::string bestBytes = cells(shown, after, placeCursor, best);
  for (auto& [bytes, scrolled] : scrolls(shown, after)) {
    Shown result = scrolled;
    std::string all = bytes + cells(scrolled, after, placeCursor, result);
    if (all.size() < bestBytes.size()) {
      bestBytes = all;
      best = result;
    }
  }
  best.cursorVisible = placeCursor ? visible : shown.cursorVisible;
  best.cursorBlock = shape ? block : shown.cursorBlock;
  shown = best;
  return bestBytes + visibility;
}

std::string LeastBytes::start(Shown& shown, const TextScreen& after) {
  shown = Shown();
  std::string begin = smcup_ + smkx_;
  Shown written = shown;
  std::string best = change(written, after, true);
  if ((caps_.bce || !caps_.colour) && !caps_.clear.empty()) {
    Shown cleared;
    cleared.cells.fill(kBlankCode);
    cleared.row = 1;
    cleared.column = 1;
    cleared.look = lookOf(platform::attr::Normal);
    std::string clear = sgr(-1, cleared.look) + platform::expandCapability(caps_.clear);
    std::string rest = change(cleared, after, true);
    if (clear.size() + rest.size() < best.size()) {
      shown = cleared;
      return begin + clear + rest;
    }
  }
  shown = written;
  return begin + best;
}

}  // namespace bench
