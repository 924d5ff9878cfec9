#include "platform/terminal/terminal_paint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/cp437.h"

namespace platform {
namespace {

// A terminal of the ANSI kind, enough to replay what the painter sends: cursor moves, erases
// (in the current background where the entry says bce, in the default colours elsewhere),
// repeats, SGR and UTF-8 text, and a wrap at the right margin that waits for the next character
// where the entry says xenl and otherwise happens at once, scrolling at the bottom. Whatever it
// does not know fails the test.
class AnsiTerminal {
 public:
  struct Cell {
    std::string glyph = "?";
    int foreground = -1;  // -1: the terminal's default colour
    int background = -1;
    bool bold = false, blink = false, reverse = false;
  };

  AnsiTerminal(bool bce, bool xenl) : bce_(bce), xenl_(xenl) { cells_.assign(25 * 80, Cell{}); }

  void feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        i = escape(bytes, i + 1);
      } else if (b == '\r') {
        column_ = 1, pending_ = false, ++i;
      } else if (b == '\n') {
        row_ = std::min(row_ + 1, 25), pending_ = false, ++i;
      } else if (b == '\b') {
        column_ = std::max(column_ - 1, 1), pending_ = false, ++i;
      } else if (b == 0x0e || b == 0x0f) {
        ++i;  // character sets: only the normal one is used
      } else if (b < 0x20) {
        ADD_FAILURE() << "control character " << int(b);
        ++i;
      } else {
        size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        put(bytes.substr(i, length));
        i += length;
      }
    }
  }

  const Cell& at(int row, int column) const { return cells_[(row - 1) * 80 + column - 1]; }
  int row() const { return row_; }
  int column() const { return column_; }

 private:
  void put(const std::string& glyph) {
    if (pending_) {
      column_ = 1, row_ = std::min(row_ + 1, 25), pending_ = false;
    }
    last_ = glyph;
    Cell& cell = cells_[(row_ - 1) * 80 + column_ - 1];
    cell = pen_;
    cell.glyph = glyph;
    if (column_ < 80) {
      ++column_;
    } else if (xenl_) {
      pending_ = true;
    } else if (row_ < 25) {
      column_ = 1, ++row_;
    } else {
      column_ = 1;
      cells_.erase(cells_.begin(), cells_.begin() + 80);
      cells_.resize(25 * 80, Cell{" "});
    }
  }

  void erase(int row, int first, int last) {
    for (int c = first; c <= last; ++c) {
      Cell& cell = cells_[(row - 1) * 80 + c - 1];
      cell = Cell{" "};
      if (bce_) cell.background = pen_.background;
    }
  }

  size_t escape(const std::string& bytes, size_t i) {
    if (i >= bytes.size()) return i;
    if (bytes[i] == '(') return i + 2;  // designate a character set
    if (bytes[i] == 'M') {              // reverse index
      row_ = std::max(row_ - 1, 1), pending_ = false;
      return i + 1;
    }
    if (bytes[i] != '[') {
      ADD_FAILURE() << "unknown escape " << bytes.substr(i, 4);
      return i + 1;
    }
    ++i;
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
    auto n = [&](size_t k, int otherwise) { return k < p.size() && p[k] >= 0 ? p[k] : otherwise; };
    char final = bytes[i];
    switch (final) {
      case 'H':
        row_ = n(0, 1), column_ = n(1, 1);
        break;
      case 'A':
        row_ = std::max(row_ - n(0, 1), 1);
        break;
      case 'B':
        row_ = std::min(row_ + n(0, 1), 25);
        break;
      case 'C':
        column_ = std::min(column_ + n(0, 1), 80);
        break;
      case 'D':
        column_ = std::max(column_ - n(0, 1), 1);
        break;
      case 'G':
        column_ = n(0, 1);
        break;
      case 'd':
        row_ = n(0, 1);
        break;
      case 'K':
        erase(row_, column_, 80);
        break;
      case 'J':
        if (n(0, 0) == 2) {
          for (int r = 1; r <= 25; ++r) erase(r, 1, 80);
        } else {
          erase(row_, column_, 80);
          for (int r = row_ + 1; r <= 25; ++r) erase(r, 1, 80);
        }
        break;
      case 'b':
        for (int k = 0; k < n(0, 1); ++k) put(last_);
        return i + 1;
      case 'm':
        for (size_t k = 0; k < p.size(); ++k) sgr(p[k] < 0 ? 0 : p[k]);
        return i + 1;
      default:
        ADD_FAILURE() << "unknown control sequence ending in " << final;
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
      ADD_FAILURE() << "unknown SGR " << code;
    }
  }

  bool bce_;
  bool xenl_;
  std::vector<Cell> cells_;
  Cell pen_;
  std::string last_ = " ";
  int row_ = 1;
  int column_ = 1;
  bool pending_ = false;
};

// The PC's colour numbers in ANSI order.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// What a cell of the PC must look like on the terminal: its glyph, and on a colour terminal its
// two colours as seen (after reverse video), never the terminal's defaults; without colour,
// reverse video for anything on a background.
std::string expectedLook(uint8_t ch, uint8_t attribute, bool colour) {
  std::string glyph;
  cp437::appendUtf8(glyph, cp437::toUnicode(ch));
  int fg = attribute & 7, bg = (attribute >> 4) & 7;
  std::string look =
      glyph + ((attribute & 8) ? " bold" : "") + ((attribute & 0x80) ? " blink" : "");
  // A blank's foreground is not seen (an erase leaves it to the terminal).
  if (colour)
    return look + " " + (glyph == " " ? "*" : std::to_string(kAnsi[fg])) + "/" +
           std::to_string(kAnsi[bg]);
  bool normal = fg == 7 && bg == 0;
  return look + (!normal && bg != 0 ? " reverse" : "");
}

std::string shownLook(const AnsiTerminal::Cell& cell, bool colour) {
  std::string look = cell.glyph + (cell.bold ? " bold" : "") + (cell.blink ? " blink" : "");
  if (colour) {
    int fg = cell.reverse ? cell.background : cell.foreground;
    int bg = cell.reverse ? cell.foreground : cell.background;
    return look + " " + (cell.glyph == " " ? "*" : std::to_string(fg)) + "/" + std::to_string(bg);
  }
  return look + (cell.reverse ? " reverse" : "");
}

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
  return all;
}

class TerminalPaint : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalPaint, TerminalShowsEveryScreenInItsColours) {
  TerminalCapabilities caps;
  if (!terminfoCapabilities(GetParam(), caps)) GTEST_SKIP() << "no terminfo entry";
  AnsiTerminal terminal(caps.bce, caps.xenl);
  // Where writing it would scroll the terminal, the bottom right cell is left as it is.
  auto leftAlone = [&](int row, int column) {
    return caps.am && !caps.xenl && row == 25 && column == 80;
  };
  TerminalPainter painter(caps, true);
  int step = 0;
  for (const TextScreen& screen : screens()) {
    SCOPED_TRACE("screen " + std::to_string(++step));
    std::string out;
    painter.paint(screen, out);
    painter.moveCursor(screen.cursorRow(), screen.cursorColumn(), out);
    terminal.feed(out);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        if (leftAlone(row, column)) continue;
        ASSERT_EQ(
            shownLook(terminal.at(row, column), caps.colour),
            expectedLook(screen.at(row, column).ch, screen.at(row, column).attribute, caps.colour))
            << "row " << row << ", column " << column << "\n"
            << screen.dump();
      }
    }
    EXPECT_EQ(terminal.row(), screen.cursorRow());
    EXPECT_EQ(terminal.column(), screen.cursorColumn());

    std::string again;
    painter.paint(screen, again);
    EXPECT_EQ(again, "") << "nothing changed";
  }

  // After forget() everything is sent again, whatever the terminal shows meanwhile.
  AnsiTerminal other(caps.bce, caps.xenl);
  other.feed("garbage");
  painter.forget();
  std::string out;
  painter.paint(screens().front(), out);
  other.feed(out);
  EXPECT_EQ(shownLook(other.at(1, 20), caps.colour), expectedLook(' ', attr::Normal, caps.colour));
  EXPECT_EQ(shownLook(other.at(25, 79), caps.colour), expectedLook('d', 0x04, caps.colour));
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
