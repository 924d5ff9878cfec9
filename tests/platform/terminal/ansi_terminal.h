#pragma once
// A terminal of the ANSI kind, enough to replay what is sent to a real one: cursor moves, erases
// (in the current background where the entry says bce, in the default colours elsewhere),
// repeats, scrolling (line feeds at the bottom of the scrolling region, the region itself,
// inserted and deleted lines), SGR and UTF-8 text, and a wrap at the right margin that waits for
// the next character where the entry says xenl and otherwise happens at once. Whatever it does
// not know is noted in problems(). Used by the painter's tests and by the terminal bench, which
// replays its least byte strings on it.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/cp437.h"
#include "platform/pc/screen.h"

namespace emulator {

class AnsiTerminal {
 public:
  static constexpr int kRows = 25;  // of the PC's screen, painted at the top
  static constexpr int kColumns = 80;

  struct Cell {
    std::string glyph = "?";  // what an untouched terminal shows: anything
    int foreground = -1;      // -1: the terminal's default colour
    int background = -1;
    bool bold = false, blink = false, reverse = false;
  };

  // `rows`: the terminal's, 25 or more.
  AnsiTerminal(bool bce, bool xenl, int rows = kRows)
      : bce_(bce), xenl_(xenl), rows_(rows), bottom_(rows) {
    cells_.assign(static_cast<size_t>(rows_ * kColumns), Cell{});
  }

  void feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        i = escape(bytes, i + 1);
        continue;
      }
      ++i;
      if (b == '\r') {
        column_ = 1, pending_ = false;
      } else if (b == '\n') {
        index();
      } else if (b == '\b') {
        column_ = std::max(column_ - 1, 1), pending_ = false;
      } else if (b == '\t') {
        column_ = std::min((column_ - 1) / 8 * 8 + 9, kColumns), pending_ = false;
      } else if (b == 0x0e || b == 0x0f) {
        // character sets: only the normal one is used
      } else if (b < 0x20) {
        problems_.push_back("control character " + std::to_string(b));
      } else {
        size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        bool whole = b < 0x80 || b >= 0xC2;
        for (size_t k = 1; k < length; ++k)
          whole = whole && i - 1 + k < bytes.size() && (bytes[i - 1 + k] & 0xC0) == 0x80;
        if (!whole) {
          problems_.push_back("a broken UTF-8 character");
          continue;
        }
        put(bytes.substr(i - 1, length));
        i += length - 1;
      }
    }
  }

  const Cell& at(int row, int column) const { return cells_[(row - 1) * kColumns + column - 1]; }
  int row() const { return row_; }
  int column() const { return column_; }
  const std::vector<std::string>& problems() const { return problems_; }
  // Rows scrolled off the top of the screen or of the scrolling region by line feeds (and
  // writing past the corner): on the normal screen a terminal keeps them in its scrollback.
  int scrolledOff() const { return scrolledOff_; }
  // The scrolling region, first and last row.
  std::pair<int, int> scrollingRegion() const { return {top_, bottom_}; }

 private:
  Cell blank() const {
    Cell cell{" "};
    if (bce_) cell.background = pen_.background;
    return cell;
  }

  // Rows first..last move up by n (down where n is negative); the rows left are blank.
  void scroll(int first, int last, int n) {
    auto rowAt = [&](int row) { return cells_.begin() + (row - 1) * kColumns; };
    if (n > 0) {
      n = std::min(n, last - first + 1);
      std::copy(rowAt(first + n), rowAt(last + 1), rowAt(first));
      std::fill(rowAt(last - n + 1), rowAt(last + 1), blank());
    } else if (n < 0) {
      n = std::min(-n, last - first + 1);
      std::copy_backward(rowAt(first), rowAt(last - n + 1), rowAt(last + 1));
      std::fill(rowAt(first), rowAt(first + n), blank());
    }
  }

  void index() {
    pending_ = false;
    if (row_ == bottom_) {
      scroll(top_, bottom_, 1);
      ++scrolledOff_;
    } else {
      row_ = std::min(row_ + 1, rows_);
    }
  }

  void put(const std::string& glyph) {
    if (pending_) {
      column_ = 1;
      index();
    }
    last_ = glyph;
    Cell& cell = cells_[(row_ - 1) * kColumns + column_ - 1];
    cell = pen_;
    cell.glyph = glyph;
    if (column_ < kColumns) {
      ++column_;
    } else if (xenl_) {
      pending_ = true;
    } else {
      column_ = 1;
      index();
    }
  }

  void erase(int row, int first, int last) {
    for (int c = first; c <= last; ++c) cells_[(row - 1) * kColumns + c - 1] = blank();
  }

  size_t escape(const std::string& bytes, size_t i) {
    if (i >= bytes.size()) return i;
    if (bytes[i] == '(') return i + 2;  // designate a character set
    if (bytes[i] == 'M') {              // reverse index
      pending_ = false;
      if (row_ == top_) {
        scroll(top_, bottom_, -1);
      } else {
        row_ = std::max(row_ - 1, 1);
      }
      return i + 1;
    }
    if (bytes[i] == 'D') {
      index();
      return i + 1;
    }
    if (bytes[i] == '=' || bytes[i] == '>') return i + 1;  // the keypad's modes
    if (bytes[i] != '[') {
      problems_.push_back("unknown escape " + bytes.substr(i, 4));
      return i + 1;
    }
    ++i;
    // Private modes (the alternate screen, the cursor keys' mode, the cursor shown or hidden)
    // change nothing this terminal shows.
    const bool privateMode = i < bytes.size() && bytes[i] == '?';
    if (privateMode) ++i;
    std::vector<int> p;
    int value = -1;
    while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) {
      if (bytes[i] == ';') {
        p.push_back(value);
        value = -1;
      } else {
        value = (value < 0 ? 0 : value * 10) + (bytes[i] - '0');
      }
      ++i;
    }
    p.push_back(value);
    if (i >= bytes.size()) {
      problems_.push_back("a control sequence cut short");
      return i;
    }
    auto n = [&](size_t k, int otherwise) { return k < p.size() && p[k] >= 0 ? p[k] : otherwise; };
    auto inRegion = [&] { return row_ >= top_ && row_ <= bottom_; };
    char final = bytes[i];
    if (privateMode) return i + 1;
    if (final == 't') return i + 1;                  // the window's title saved or put back
    if (final == 'h' || final == 'l') return i + 1;  // modes: none changes what is shown
    if (final == ' ' && i + 1 < bytes.size() && bytes[i + 1] == 'q') return i + 2;  // its shape
    switch (final) {
      case 'H':
        row_ = std::clamp(n(0, 1), 1, rows_), column_ = std::clamp(n(1, 1), 1, kColumns);
        break;
      case 'A':
        row_ = std::max(row_ - n(0, 1), 1);
        break;
      case 'B':
        row_ = std::min(row_ + n(0, 1), rows_);
        break;
      case 'C':
        column_ = std::min(column_ + n(0, 1), kColumns);
        break;
      case 'D':
        column_ = std::max(column_ - n(0, 1), 1);
        break;
      case 'G':
        column_ = std::clamp(n(0, 1), 1, kColumns);
        break;
      case 'd':
        row_ = std::clamp(n(0, 1), 1, rows_);
        break;
      case 'K':
        if (n(0, 0) != 0) problems_.push_back("EL other than to the end of the row");
        erase(row_, column_, kColumns);
        break;
      case 'X':
        erase(row_, column_, std::min(column_ + n(0, 1) - 1, kColumns));
        break;
      case 'J':
        if (n(0, 0) == 2) {
          for (int r = 1; r <= rows_; ++r) erase(r, 1, kColumns);
        } else {
          erase(row_, column_, kColumns);
          for (int r = row_ + 1; r <= rows_; ++r) erase(r, 1, kColumns);
        }
        break;
      case 'r':
        top_ = std::clamp(n(0, 1), 1, rows_), bottom_ = std::clamp(n(1, rows_), 1, rows_);
        if (top_ >= bottom_) top_ = 1, bottom_ = rows_;
        row_ = 1, column_ = 1;
        break;
      case 'S':
        scroll(top_, bottom_, n(0, 1));
        break;
      case 'T':
        scroll(top_, bottom_, -n(0, 1));
        break;
      case 'L':
        if (inRegion()) scroll(row_, bottom_, -n(0, 1));
        column_ = 1;
        break;
      case 'M':
        if (inRegion()) scroll(row_, bottom_, n(0, 1));
        column_ = 1;
        break;
      case 'b':
        for (int k = 0; k < n(0, 1); ++k) put(last_);
        return i + 1;
      case 'm':
        for (size_t k = 0; k < p.size(); ++k) sgr(p[k] < 0 ? 0 : p[k]);
        return i + 1;
      default:
        problems_.push_back(std::string("unknown control sequence ending in ") + final);
    }
    pending_ = false;
    return i + 1;
  }

  void sgr(int code) {
    if (code == 0) {
      pen_ = Cell{};
    } else if (code == 1) {
      pen_.bold = true;
    } else if (code == 5) {
      pen_.blink = true;
    } else if (code == 7) {
      pen_.reverse = true;
    } else if (code >= 30 && code <= 37) {
      pen_.foreground = code - 30;
    } else if (code >= 40 && code <= 47) {
      pen_.background = code - 40;
    } else if (code == 10) {
      // the primary font
    } else if (code == 39) {
      pen_.foreground = -1;
    } else if (code == 49) {
      pen_.background = -1;
    } else {
      problems_.push_back("unknown SGR " + std::to_string(code));
    }
  }

  bool bce_;
  bool xenl_;
  std::vector<Cell> cells_;
  Cell pen_;
  std::string last_ = " ";
  int row_ = 1;
  int column_ = 1;
  int top_ = 1;
  int rows_;
  int bottom_;
  bool pending_ = false;
  int scrolledOff_ = 0;
  std::vector<std::string> problems_;
};

// The PC's colour numbers in ANSI order.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// What a cell of the PC must look like on the terminal: its glyph, and on a colour terminal its
// two colours as seen (after reverse video), never the terminal's defaults; without colour,
// reverse video for anything on a background. A blank's foreground is not seen (an erase leaves
// it to the terminal).
inline std::string expectedLook(const platform::Cell& cell, bool colour) {
  std::string glyph;
  platform::cp437::appendUtf8(glyph, platform::cp437::toUnicode(cell.ch));
  int fg = cell.attribute & 7, bg = (cell.attribute >> 4) & 7;
  std::string look =
      glyph + ((cell.attribute & 8) ? " bold" : "") + ((cell.attribute & 0x80) ? " blink" : "");
  if (colour)
    return look + " " + (glyph == " " ? "*" : std::to_string(kAnsi[fg])) + "/" +
           std::to_string(kAnsi[bg]);
  bool normal = fg == 7 && bg == 0;
  return look + (!normal && bg != 0 ? " reverse" : "");
}

inline std::string shownLook(const AnsiTerminal::Cell& cell, bool colour) {
  std::string look = cell.glyph + (cell.bold ? " bold" : "") + (cell.blink ? " blink" : "");
  if (colour) {
    int fg = cell.reverse ? cell.background : cell.foreground;
    int bg = cell.reverse ? cell.foreground : cell.background;
    return look + " " + (cell.glyph == " " ? "*" : std::to_string(fg)) + "/" + std::to_string(bg);
  }
  return look + (cell.reverse ? " reverse" : "");
}

// The first cell where the terminal does not show the screen, as "row R, column C: shown /
// wanted", or nothing. Where writing it would scroll the terminal (am without xenl), the bottom
// right cell is not compared: it is left as it is.
inline std::string firstDifference(const AnsiTerminal& terminal, const platform::TextScreen& screen,
                                   bool colour, bool cornerLeftAlone) {
  for (int row = 1; row <= AnsiTerminal::kRows; ++row)
    for (int column = 1; column <= AnsiTerminal::kColumns; ++column) {
      if (cornerLeftAlone && row == AnsiTerminal::kRows && column == AnsiTerminal::kColumns)
        continue;
      std::string shown = shownLook(terminal.at(row, column), colour);
      std::string wanted = expectedLook(screen.at(row, column), colour);
      if (shown != wanted)
        return "row " + std::to_string(row) + ", column " + std::to_string(column) + ": " + shown +
               " / " + wanted;
    }
  return {};
}

}  // namespace emulator
