/*
 * Treats the screen as one flat array, row after row, so wrapping and scrolling are plain moves
 * along it. Teletype output stores a cell, then advances the cursor through newLine and scrollUp;
 * putCharacters fills the array directly, and the read-back methods build their strings from it.
 */
#include "platform/pc/screen.h"

#include <algorithm>

#include "platform/pc/cp437.h"

namespace platform {

// The current attribute and the cursor's shape and visibility stay as they were.
void TextScreen::clear() {
  cells_.fill(Cell{' ', attr::Normal});
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

// Clamping keeps the unchecked index in write within the array: row 0 becomes 1, column 95 becomes
// 80.
void TextScreen::setCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, kRows);
  cursorColumn_ = std::clamp(column, 1, kColumns);
}

void TextScreen::scrollUp() {
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  // The new bottom row is blank in the normal attribute, whatever the current one is.
  std::fill(cells_.end() - kColumns, cells_.end(), Cell{' ', attr::Normal});
}

void TextScreen::newLine() {
  cursorColumn_ = 1;
  if (cursorRow_ == kRows) {
    scrollUp();
  } else {
    ++cursorRow_;
  }
}

void TextScreen::write(std::string_view codes) {
  for (char c : codes) {
    at(cursorRow_, cursorColumn_) = Cell{static_cast<uint8_t>(c), attribute_};
    // The wrap comes right after column 80 is filled, so a full 80-character row leaves the cursor
    // on the next one, and in row 25 scrolls at once.
    if (cursorColumn_ == kColumns) {
      newLine();
    } else {
      ++cursorColumn_;
    }
  }
}

void TextScreen::putCharacters(int row, int column, std::string_view codes) {
  int i = index(row, column);
  for (char c : codes) {
    // Only the end is checked, so the start must lie on the screen. Row 25, column 79 is index
    // 1998: two characters fit.
    if (i >= kRows * kColumns) break;
    cells_[i++].ch = static_cast<uint8_t>(c);
  }
}

std::string TextScreen::rowText(int row) const {
  std::string codes;
  codes.reserve(kColumns);
  for (int c = 1; c <= kColumns; ++c) codes += static_cast<char>(at(row, c).ch);
  return cp437::toUtf8(codes);
}

std::string TextScreen::text() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) out += rowText(r) + "\n";
  return out;
}

std::string TextScreen::rowAttributes(int row) const {
  std::string out;
  for (int c = 1; c <= kColumns; ++c) {
    switch (at(row, c).attribute) {
      case attr::Normal:
        out += '.';
        break;
      case attr::Reverse:
        out += 'R';
        break;
      case attr::BlinkReverse:
        out += 'B';
        break;
      case attr::Bright:
        out += 'H';
        break;
      default:
        out += '?';
        break;
    }
  }
  return out;
}

std::string TextScreen::dump() const {
  std::string out =
      "    +--------------------------------------------------------------------------------+\n";
  for (int r = 1; r <= kRows; ++r) {
    out += (r < 10 ? "  " : " ") + std::to_string(r) + " |" + rowText(r) + "|\n";
  }
  out += "    +--------------------------------------------------------------------------------+\n";
  out += "    cursor at row " + std::to_string(cursorRow_) + ", column " +
         std::to_string(cursorColumn_) + (cursorVisible_ ? " (shown)" : " (hidden)") + "\n";
  return out;
}

}  // namespace platform
