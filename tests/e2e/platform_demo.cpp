// A small program on the real terminal for the end-to-end tests of the platform: it draws code
// page 437 boxes and the four attributes, and shows the keys it receives.
//   q      clears the screen, writes one line and ends (status 0)
//   x      ends with status 7, leaving the whole screen as it is
//   c      switches the cursor between underline and block
//   h      hides or shows the cursor
//   b      beeps

#include <deque>
#include <string>

#include "platform/pc/cp437.h"
#include "platform/terminal/terminal_pc.h"

namespace {

using platform::TextScreen;
namespace attr = platform::attr;

void drawBoxes(TextScreen& screen) {
  using platform::cp437::fromUtf8;
  screen.putCharacters(1, 1, fromUtf8("╔══════════════════════════════════════╗"));
  screen.putCharacters(2, 1, fromUtf8("║ P L A T F O R M    D E M O           ║"));
  screen.putCharacters(3, 1, fromUtf8("╟──────────────────────────────────────╢"));
  screen.putCharacters(4, 1, fromUtf8("║ Field ········  Mark ∙  Arrow ►      ║"));
  screen.putCharacters(5, 1, fromUtf8("╚══════════════════════════════════════╝"));
  screen.putCharacters(6, 1, fromUtf8("┌───┬───┐ ░▒▓█ ▀▄ »»»»»»> ±≥≤ αßΓπ"));
  screen.putCharacters(7, 1, fromUtf8("├───┼───┤"));
  screen.putCharacters(8, 1, fromUtf8("└───┴───┘"));
}

void drawAttributes(TextScreen& screen) {
  screen.setAttribute(attr::Reverse);
  screen.writeAt(14, 1, "REVERSE");
  screen.setAttribute(attr::BlinkReverse);
  screen.writeAt(14, 10, "BLINKING");
  screen.setAttribute(attr::Bright);
  screen.writeAt(14, 20, "BRIGHT");
  screen.setAttribute(attr::Normal);
  screen.writeAt(14, 28, "NORMAL");
}

std::string hex(unsigned value) {
  static const char* digits = "0123456789ABCDEF";
  return std::string{digits[(value >> 4) & 15], digits[value & 15]} + "h";
}

int demo(platform::Pc& pc) {
  TextScreen& screen = pc.screen();
  screen.clear();
  drawBoxes(screen);
  drawAttributes(screen);
  screen.writeAt(12, 1, "Equipment flags: " + hex(pc.equipmentFlags()));
  screen.setAttribute(attr::Reverse);
  screen.writeAt(25, 1, "Q ends the demo");
  screen.setAttribute(attr::Normal);

  std::deque<std::string> history;
  std::string last = "none";
  for (;;) {
    std::string historyText;
    for (const std::string& name : history) historyText += name + " ";
    screen.writeAt(10, 1, "Last key: " + last + std::string(20, ' '));
    historyText.resize(70, ' ');
    screen.writeAt(11, 1, "History: " + historyText);
    screen.setCursor(4, 9);

    platform::Key key = pc.waitKey();
    last = platform::describe(key);
    history.push_back(last);
    if (history.size() > 8) history.pop_front();

    if (key.isChar('q')) {
      screen.clear();
      screen.writeLine("Platform demo ended.");
      return 0;
    }
    if (key.isChar('x')) {
      screen.writeAt(20, 1, "Stopped with the screen as it was.");
      return 7;
    }
    if (key.isChar('c')) {
      bool block = screen.cursorShape().isBlock();
      screen.setCursorShape(block ? platform::CursorShape{6, 7} : platform::CursorShape{0, 7});
    }
    if (key.isChar('h')) screen.showCursor(!screen.cursorVisible());
    if (key.isChar('b')) pc.beep();
  }
}

}  // namespace

int main() {
  return platform::runOnTerminal(demo);
}
