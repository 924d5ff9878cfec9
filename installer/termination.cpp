/*
 * Turns a termination code into words, either as plain lines for a caller to print or as a screen
 * with each text at a fixed position. Both forms take the headline from one threshold lookup and
 * share the sentences below, so a change of wording reaches both. The screen form then holds its
 * caller until Enter is pressed.
 */
#include "installer/termination.h"

#include <string>
#include <vector>

namespace installer {
namespace {

constexpr std::string_view kWillNotWork =
    "The way you chose to resolve the conflicts with existing files WILL NOT work.";
constexpr std::string_view kBytesRequired =
    "bytes of C disk storage are required to install your KORVA files.";
constexpr std::string_view kNotAvailable =
    "That amount of free storage is NOT available on your C disk.";
constexpr std::string_view kDidNotComplete = "The installation process DID NOT COMPLETE.";

// The columns follow the headline lengths: 40 characters start at 20, 43 at 18 and 53 at 13, which
// roughly centres each on an 80-column row. A reworded headline may need a new column here.
int headlineColumn(TerminationCode terminationCode) {
  int code = static_cast<int>(terminationCode);
  if (code >= static_cast<int>(TerminationCode::UserQuit)) return 20;
  if (code >= static_cast<int>(TerminationCode::InsufficientSpace)) return 18;
  return 13;
}

}  // namespace

std::string_view terminationHeadline(TerminationCode terminationCode) {
  // Tested from the highest threshold down, so 16 misses UserQuit and stops at NothingToInstall.
  // Completed would fall through to the last text; runInstallation asks for a report only when the
  // code is something else.
  int code = static_cast<int>(terminationCode);
  if (code >= static_cast<int>(TerminationCode::UserQuit))
    return "* * *  USER REQUESTED TERMINATION  * * *";
  if (code >= static_cast<int>(TerminationCode::NothingToInstall))
    return "* * *  NO FILES NEED TO BE INSTALLED  * * *";
  if (code >= static_cast<int>(TerminationCode::InsufficientSpace))
    return "* * *  INSUFFICIENT FIXED DISK SPACE  * * *";
  return "* * *  UNABLE TO READ FREE SPACE ON FIXED DISK  * * *";
}

std::vector<std::string> terminationReport(TerminationCode terminationCode, int existingCount,
                                           int64_t totalRequired) {
  std::string_view headline = terminationHeadline(terminationCode);
  const std::string_view stars = "* * *  ";
  // The closing stars mirror the opening ones, seven characters with their blanks, so one length
  // trims both ends.
  headline.remove_prefix(stars.size());
  headline.remove_suffix(stars.size());
  std::vector<std::string> lines{std::string(headline)};
  if (terminationCode == TerminationCode::InsufficientSpace) {
    if (existingCount != 0) lines.emplace_back(kWillNotWork);
    std::string amount = formatAmount(totalRequired);
    // The padding that lines up the screen is dropped here: " 1,234,567" becomes "1,234,567".
    amount.erase(0, amount.find_first_not_of(' '));
    lines.push_back(amount + " " + std::string(kBytesRequired));
    lines.emplace_back(kNotAvailable);
  }
  lines.emplace_back(kDidNotComplete);
  return lines;
}

std::string formatAmount(int64_t amount) {
  std::string digits = std::to_string(amount);
  // The sign is set aside before grouping; counted as a digit, it would turn -123456 into
  // "-,123,456".
  bool negative = digits.front() == '-';
  if (negative) digits.erase(0, 1);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 gets one before the 2
    // and the 5. Testing i keeps 123456 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  if (negative) grouped.insert(grouped.begin(), '-');
  // Ten is a minimum width, so a longer amount is kept whole.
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

  // Written after the frame, so that these texts land on top of its lines.
  screen.writeAt(6, headlineColumn(terminationCode), terminationHeadline(terminationCode));
  if (terminationCode == TerminationCode::InsufficientSpace) {
    if (existingCount != 0) screen.writeAt(13, 1, kWillNotWork);
    screen.writeAt(15, 13, kBytesRequired);
    screen.writeAt(15, 1, formatAmount(totalRequired));
    screen.writeAt(17, 13, kNotAvailable);
  }
  screen.writeAt(10, 19, kDidNotComplete);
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
