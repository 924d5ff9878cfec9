/*
 * Runs the message line on row 25 and the questions asked there. Message texts go out through
 * showMessage, and answers come back through readKey, which folds letters so that callers need
 * only compare with capitals. Both leave their last value in the object, in messageText and
 * lastKey.
 */
#include "configurator/forms/forms.h"

namespace forms {

using platform::attr::Normal;

uint8_t Forms::readKey() {
  for (;;) {
    platform::Key key = pc_.waitKey();
    if (!key.isChar()) continue;
    const uint8_t c = capital(key.code);
    lastKey = platform::Key::character(c);
    return c;
  }
}

void Forms::showMessage() {
  platform::TextScreen& s = screen();
  // Padded to the line's width; a longer text is cut there, as it would otherwise run over the
  // insert indicator and, at the bottom right corner, scroll the whole panel up.
  messageText.resize(kMessageWidth, ' ');
  s.setAttribute(platform::attr::Reverse);
  s.setCursor(25, 1);
  // The two blanks fill columns 1 and 2, so the 58 columns of text end at column 60, just where
  // clearMessage stops blanking.
  s.write("  ");
  s.write(messageText);
  pc_.beep();
  s.setAttribute(Normal);
}

void Forms::clearMessage() {
  platform::TextScreen& s = screen();
  s.setAttribute(Normal);
  s.setCursor(25, 1);
  s.write(std::string(60, ' '));
}

void Forms::waitForEnter() {
  while (readKey() != platform::ch::Enter) {
  }
}

bool Forms::askYes(std::string_view question) {
  showMessage(question);
  // After Y the question stays on row 25 until something else writes there.
  if (readKey() == 'Y') return true;
  clearMessage();
  return false;
}

bool Forms::readYesOrNo() {
  for (;;) {
    uint8_t c = readKey();
    if (c == 'Y' || c == 'N') return c == 'Y';
  }
}

bool Forms::askUntilYesOrNo(std::string_view question) {
  for (;;) {
    showMessage(question);
    uint8_t c = readKey();
    if (c == 'Y' || c == 'N') return c == 'Y';
  }
}

void Forms::showBanner(std::string_view text, int column) {
  platform::TextScreen& s = screen();
  s.clear();
  s.setAttribute(platform::attr::BlinkReverse);
  s.writeAt(1, column, text);
  s.setAttribute(Normal);
  // Moves off row 1, so that later output does not run on behind the banner.
  s.newLine();
}

std::string invalidFieldMessage(int fieldIndex) {
  return "Invalid characters or leading blank/s in field  " + std::to_string(fieldIndex + 1);
}

void Forms::reportInvalidField(int fieldIndex) {
  showMessage(invalidFieldMessage(fieldIndex));
  startField = fieldIndex;
}

void Forms::reportDeviceListFull() {
  showMessage(kTooManyDevices);
}

}  // namespace forms
