#include "installer/termination.h"

#include <string>
#include <vector>

namespace installer {

std::string formatAmount(int64_t amount) {
  std::string digits = std::to_string(amount);
  bool negative = digits.front() == '-';
  if (negative) digits.erase(0, 1);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  if (negative) grouped.insert(grouped.begin(), '-');
  if (grouped.size() < 10) grouped.insert(0, 10 - grouped.size(), ' ');
  return grouped;
}

void showTermination(platform::Pc& pc, SpecialKeys& specialKeys, TerminationCode terminationCode,
                     int existingCount, int64_t totalRequired) {
  platform::TextScreen& screen = pc.screen();
  screen.clear();
  // The diskette's message file draws the frame; without it (no diskette, unreadable file) the
  // texts stand on their own.
  std::vector<std::string> frame;
  if (pc.dos().readTextLines("A:TKRVAHD.MSG", frame) == platform::DosError::None)
    for (const std::string& line : frame) screen.writeLine(line);

  int code = static_cast<int>(terminationCode);
  if (code >= static_cast<int>(TerminationCode::UserQuit)) {
    screen.writeAt(6, 20, "* * *  USER REQUESTED TERMINATION  * * *");
  } else if (code >= static_cast<int>(TerminationCode::NothingToInstall)) {
    screen.writeAt(6, 18, "* * *  NO FILES NEED TO BE INSTALLED  * * *");
  } else if (code >= static_cast<int>(TerminationCode::InsufficientSpace)) {
    screen.writeAt(6, 18, "* * *  INSUFFICIENT FIXED DISK SPACE  * * *");
    if (existingCount != 0)
      screen.writeAt(
          13, 1, "The way you chose to resolve the conflicts with existing files WILL NOT work.");
    screen.writeAt(15, 13, "bytes of C disk storage are required to install your KORVA files.");
    screen.writeAt(15, 1, formatAmount(totalRequired));
    screen.writeAt(17, 13, "That amount of free storage is NOT available on your C disk.");
  } else {
    screen.writeAt(6, 13, "* * *  UNABLE TO READ FREE SPACE ON FIXED DISK  * * *");
  }
  screen.writeAt(10, 19, "The installation process DID NOT COMPLETE.");
  screen.writeAt(20, 19, "After reading this message, press ENTER.");
  screen.setCursorShape({});
  screen.showCursor(true);

  platform::Key key;
  for (;;) {
    if (specialKeys.poll(pc, key) == Polled::Ordinary && key.isChar(platform::ch::Enter)) break;
  }
  pc.beep();
  screen.setCursor(22, 1);
}

}  // namespace installer
