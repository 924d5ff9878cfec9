/*
 * Checks TextScreen, a grid of 25 rows by 80 columns counted from 1, with a cursor and a current
 * attribute. Writing works like a teletype: it uses the current attribute, moves the cursor, wraps
 * and scrolls, while putCharacters changes characters in place and nothing else. Results are read
 * back a row at a time, as text and as a string with one letter per cell for the attributes.
 */
#include "platform/pc/screen.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Drops blanks at the end only, so those in front still show the column where the text starts. A
// blank row becomes an empty string.
std::string trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

TEST(TextScreenTeletype, WritesInTheCurrentAttributeAndMovesOn) {
  TextScreen screen;
  screen.setAttribute(attr::Reverse);
  screen.writeAt(3, 5, "AB");
  EXPECT_EQ(trimmed(screen.rowText(3)), "    AB");
  // Columns 5 and 6 are positions 4 and 5 of the string; a dot is a normal cell and R a reversed
  // one.
  EXPECT_EQ(screen.rowAttributes(3).substr(0, 8), "....RR..");
  EXPECT_EQ(screen.cursorRow(), 3);
  EXPECT_EQ(screen.cursorColumn(), 7);
}

TEST(TextScreenTeletype, WrapsAfterColumn80) {
  TextScreen screen;
  // "x" and "y" fill columns 79 and 80, and "z" goes to column 1 of row 2, which leaves the cursor
  // in column 2.
  screen.writeAt(1, 79, "xyz");
  EXPECT_EQ(screen.rowText(1).substr(78), "xy");
  EXPECT_EQ(trimmed(screen.rowText(2)), "z");
  EXPECT_EQ(screen.cursorRow(), 2);
  EXPECT_EQ(screen.cursorColumn(), 2);
}

TEST(TextScreenTeletype, ScrollsWhenItPassesTheBottomRow) {
  TextScreen screen;
  screen.writeAt(1, 1, "first");
  screen.writeAt(2, 1, "second");
  // Still set when newLine scrolls, so a new row filled with the current attribute would show H in
  // place of dots.
  screen.setAttribute(attr::Bright);
  screen.writeAt(25, 1, "last");
  screen.newLine();
  EXPECT_EQ(trimmed(screen.rowText(1)), "second");
  EXPECT_EQ(trimmed(screen.rowText(24)), "last");
  EXPECT_EQ(screen.rowAttributes(24).substr(0, 5), "HHHH.");
  // The new bottom row is blank and normal whatever the current attribute.
  EXPECT_EQ(trimmed(screen.rowText(25)), "");
  EXPECT_EQ(screen.rowAttributes(25), std::string(80, '.'));
  EXPECT_EQ(screen.cursorRow(), 25);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(TextScreenTeletype, LastCellScrollsTheScreen) {
  TextScreen screen;
  screen.writeAt(1, 1, "top");
  // The wrap does not wait for another character: filling the last cell scrolls at once, so "!" is
  // already in row 24 and "top" is gone.
  screen.writeAt(25, 80, "!");
  EXPECT_EQ(trimmed(screen.rowText(1)), "");
  EXPECT_EQ(screen.rowText(24).back(), '!');
  EXPECT_EQ(screen.cursorRow(), 25);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

// The terminal shows what was written when a slow step is announced (and at key waits, which
// the screen does not see): output alone never tells it, so a screen of many writes is one
// update. A copy of the screen (a test's snapshot) tells nobody.
TEST(TextScreenFlush, OnlyAFlushTellsTheListener) {
  TextScreen screen;
  int calls = 0;
  screen.setFlushListener([&calls] { ++calls; });
  // 200 characters fill two rows and 40 columns of a third, so wrapping is covered too.
  screen.write(std::string(200, 'x'));
  screen.newLine();
  screen.writeLine("line");
  screen.putCharacters(1, 1, "direct");
  EXPECT_EQ(calls, 0);
  screen.flush();
  EXPECT_EQ(calls, 1);

  TextScreen copy = screen;
  copy.flush();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(copy, copy);
  // A null listener takes the old one off, and a flush without a listener is allowed.
  screen.setFlushListener(nullptr);
  screen.flush();
  EXPECT_EQ(calls, 1);
}

TEST(TextScreenBuffer, PutCharactersKeepsAttributesAndCursor) {
  TextScreen screen;
  screen.setAttribute(attr::BlinkReverse);
  // Six blanks give columns 1 to 6 their attribute; the letters put into columns 2 to 4 must leave
  // all six B's as they are.
  screen.writeAt(5, 1, "      ");
  screen.setCursor(10, 10);
  screen.putCharacters(5, 2, "abc");
  EXPECT_EQ(trimmed(screen.rowText(5)), " abc");
  EXPECT_EQ(screen.rowAttributes(5).substr(0, 7), "BBBBBB.");
  EXPECT_EQ(screen.cursorRow(), 10);
  EXPECT_EQ(screen.cursorColumn(), 10);
}

TEST(TextScreenBuffer, PutCharactersRunsOnToTheNextRowAndStopsAtTheEnd) {
  TextScreen screen;
  screen.putCharacters(1, 79, "abcd");
  EXPECT_EQ(screen.rowText(1).substr(78), "ab");
  EXPECT_EQ(trimmed(screen.rowText(2)), "cd");
  screen.putCharacters(25, 79, "xyz");  // no scrolling, nothing past the last cell
  EXPECT_EQ(screen.rowText(25).substr(78), "xy");
  // Row 1 still holds its "ab", which shows that running past the last cell did not scroll.
  EXPECT_EQ(trimmed(screen.rowText(1)), std::string(78, ' ') + "ab");
}

TEST(TextScreen, ClearBlanksEveryCellAndHomesTheCursor) {
  TextScreen screen;
  screen.setAttribute(attr::Reverse);
  screen.writeAt(12, 40, "text");
  // The current attribute is still Reverse here, so the dots below show that clear fills with the
  // normal one.
  screen.clear();
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    EXPECT_EQ(trimmed(screen.rowText(row)), "");
    EXPECT_EQ(screen.rowAttributes(row), std::string(80, '.'));
  }
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(TextScreen, CursorStaysOnTheScreen) {
  TextScreen screen;
  screen.setCursor(0, 0);
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
  // Row and column are each brought to the nearest edge: 26 becomes 25 and 81 becomes 80.
  screen.setCursor(26, 81);
  EXPECT_EQ(screen.cursorRow(), 25);
  EXPECT_EQ(screen.cursorColumn(), 80);
}

TEST(TextScreen, CursorShapeByScanLines) {
  EXPECT_FALSE((CursorShape{6, 7}.isBlock()));
  EXPECT_TRUE((CursorShape{0, 7}.isBlock()));
  EXPECT_TRUE((CursorShape{1, 7}.isBlock()));
}

}  // namespace
}  // namespace platform
