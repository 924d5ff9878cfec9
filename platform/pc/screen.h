#pragma once
// The PC's 80 x 25 text screen: cells of a code page 437 character and an attribute, and the
// cursor. Rows and columns count from 1. Both PC implementations keep their screen here; the
// terminal sends to the real terminal whatever changed since it last did so.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

namespace attr {
inline constexpr uint8_t Normal = 0x07;        // white on black
inline constexpr uint8_t Reverse = 0x70;       // black on white
inline constexpr uint8_t BlinkReverse = 0xF0;  // blinking black on white
inline constexpr uint8_t Bright = 0x0F;        // bright white on black
}  // namespace attr

struct Cell {
  uint8_t ch = ' ';
  uint8_t attribute = attr::Normal;
  bool operator==(const Cell&) const = default;
};

struct CursorShape {
  uint8_t top = 6;  // scan lines; 6-7 is the usual underline, 0-7 or 1-7 a block
  uint8_t bottom = 7;
  bool operator==(const CursorShape&) const = default;
  bool isBlock() const { return bottom - top >= 3; }
};

class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  TextScreen() { clear(); }

  const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
  Cell& at(int row, int column) { return cells_[index(row, column)]; }

  // Blanks every cell with the normal attribute and homes the cursor.
  void clear();

  // Teletype output at the cursor in the current attribute: the cursor moves on, wraps to the
  // next row after column 80, and the screen scrolls up when it passes the bottom row.
  void write(std::string_view codes);
  void newLine();
  void writeLine(std::string_view codes = {}) {
    write(codes);
    newLine();
  }
  void writeAt(int row, int column, std::string_view codes) {
    setCursor(row, column);
    write(codes);
  }

  // Straight into the display buffer: characters only, attributes and cursor untouched.
  // Text past column 80 continues on the next row and stops at the end of the screen.
  void putCharacters(int row, int column, std::string_view codes);

  // Says that a step that may take long follows (an allocation, a flush to the disk, a folder
  // search): a real display shows what has been written so far now, not at the next key wait,
  // so that a banner or a progress line is seen while the step works. Teletype output and
  // direct buffer writes alike are gathered until then, so a screen built of many writes goes
  // out as one update. The listener is not copied with the screen.
  void flush() {
    if (listener_.call) listener_.call();
  }
  void setFlushListener(std::function<void()> listener) { listener_.call = std::move(listener); }

  void setAttribute(uint8_t attribute) { attribute_ = attribute; }
  uint8_t attribute() const { return attribute_; }

  void setCursor(int row, int column);
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  void showCursor(bool visible) { cursorVisible_ = visible; }
  bool cursorVisible() const { return cursorVisible_; }
  void setCursorShape(CursorShape shape) { cursorShape_ = shape; }
  CursorShape cursorShape() const { return cursorShape_; }

  // Read-back for tests and diagnostics.
  std::string rowText(int row) const;  // UTF-8, all 80 cells
  std::string text() const;            // the 25 rows, each followed by a newline
  // One letter per cell: '.' normal, 'R' reverse, 'B' blinking reverse, 'H' bright, '?' other.
  std::string rowAttributes(int row) const;
  // The screen as a framed picture with row numbers and the cursor, for failure messages.
  std::string dump() const;

  bool operator==(const TextScreen&) const = default;

 private:
  // Not part of what the screen shows: never compared, never copied.
  struct Listener {
    std::function<void()> call;
    Listener() = default;
    Listener(const Listener&) {}
    Listener& operator=(const Listener&) { return *this; }
    bool operator==(const Listener&) const { return true; }
  };

  static int index(int row, int column) { return (row - 1) * kColumns + (column - 1); }
  void scrollUp();

  std::array<Cell, kRows * kColumns> cells_{};
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = true;
  CursorShape cursorShape_{};
  uint8_t attribute_ = attr::Normal;
  Listener listener_;
};

}  // namespace platform
