/*
 * Turns the screen into plain lines in two passes: the first finds the last row with anything
 * visible, the second converts and trims each row up to it.
 */
#include "platform/terminal/terminal_text.h"

#include "platform/pc/cp437.h"

namespace platform {

std::string textLeftOnScreen(const TextScreen& screen, bool utf8) {
  int lastRow = 0;
  for (int row = 1; row <= TextScreen::kRows; ++row)
    for (int column = 1; column <= TextScreen::kColumns; ++column)
      if (uint8_t c = screen.at(row, column).ch; c != ' ' && c != 0 && c != 0xFF) lastRow = row;

  std::string text;
  for (int row = 1; row <= lastRow; ++row) {
    std::string line;
    size_t used = 0;  // length of the line up to its last non-blank character
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      uint8_t c = screen.at(row, column).ch;
      if (utf8) {
        cp437::appendUtf8(line, cp437::toUnicode(c));
      } else {
        line += cp437::toAscii(c);
      }
      // Measured in bytes, since one UTF-8 character may take several; codes 0 and 0xFF count as
      // blanks like the space.
      if (c != ' ' && c != 0 && c != 0xFF) used = line.size();
    }
    line.resize(used);
    text += line + "\n";
  }
  return text;
}

}  // namespace platform
