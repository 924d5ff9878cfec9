/*
 * Compares the text kept from a screen with exact strings, from blank to full, with box characters
 * kept as UTF-8 or turned into ASCII.
 */
#include "platform/terminal/terminal_text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/pc/cp437.h"

namespace platform {
namespace {

TEST(TextLeftOnScreen, BlankScreenLeavesNothing) {
  TextScreen screen;
  EXPECT_EQ(textLeftOnScreen(screen, true), "");
  screen.setAttribute(attr::Reverse);
  screen.writeAt(25, 1, "   ");  // blanks in reverse video are still blank
  EXPECT_EQ(textLeftOnScreen(screen, true), "");
}

TEST(TextLeftOnScreen, RowsUpToTheLastOneWrittenWithoutTrailingBlanks) {
  TextScreen screen;
  screen.writeAt(2, 3, cp437::fromUtf8("╔═╗ notice"));
  screen.writeAt(4, 1, "STOP");
  // Row 1 is empty, hence the leading newline; column 3 gives two spaces; rows 5 to 25 add
  // nothing.
  EXPECT_EQ(textLeftOnScreen(screen, true), "\n  ╔═╗ notice\n\nSTOP\n");
  EXPECT_EQ(textLeftOnScreen(screen, false), "\n  +=+ notice\n\nSTOP\n");
}

TEST(TextLeftOnScreen, FullScreenKeepsEveryRow) {
  TextScreen screen;
  // An x in the last column leaves no trailing blanks to trim, so each row keeps its 79 spaces.
  for (int row = 1; row <= TextScreen::kRows; ++row) screen.putCharacters(row, 80, "x");
  std::string text = textLeftOnScreen(screen, true);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
  EXPECT_TRUE(text.ends_with(std::string(79, ' ') + "x\n"));
}

}  // namespace
}  // namespace platform
