#include "configurator/config/loader.h"

#include "configurator/config/files.h"
#include "configurator/config/records.h"

namespace config {
namespace {

using platform::DosError;
using platform::TextScreen;

constexpr std::string_view kBanner = " LOADING CONFIGURATION FILE ";
constexpr int kBannerColumn = 26;
// The largest file the configurator writes is 49,920 bytes. A file many times that size is not a
// configuration anyone wrote, and reading it whole could exhaust the memory.
constexpr uint64_t kLargestFile = 1024 * 1024;

// One line of teletype output. A line that fills the row exactly has already moved the cursor to
// the next row, so it gets no second line feed.
void printLine(TextScreen& screen, std::string_view line) {
  screen.write(line);
  if (line.empty() || line.size() % TextScreen::kColumns != 0) screen.newLine();
}

// A line typed at the keyboard, echoed as it is typed and ended by ENTER; the loader only waits
// for it, so what was typed is dropped.
void readLine(platform::Pc& pc) {
  TextScreen& screen = pc.screen();
  size_t typed = 0;
  for (;;) {
    platform::Key key = pc.waitKey();
    if (!key.isChar()) continue;
    if (key.code == platform::ch::Enter) {
      screen.newLine();
      return;
    }
    if (key.code == platform::ch::Backspace) {
      if (typed == 0) continue;
      --typed;
      int row = screen.cursorRow();
      int column = screen.cursorColumn();
      if (column > 1) {
        --column;
      } else if (row > 1) {
        --row;
        column = TextScreen::kColumns;
      }
      screen.writeAt(row, column, " ");
      screen.setCursor(row, column);
      continue;
    }
    if (key.code < 0x20) continue;
    screen.write(std::string(1, static_cast<char>(key.code)));
    ++typed;
  }
}

}  // namespace

LoadOutcome loadConfiguration(platform::Pc& pc, Configuration& configuration) {
  TextScreen& screen = pc.screen();
  screen.setAttribute(platform::attr::Normal);
  screen.clear();

  std::string image;
  uint64_t length = 0;
  DosError error = pc.dos().fileLength(kConfigFileName, length);
  if (error == DosError::None && length > kLargestFile) {
    printLine(screen, "Cannot read " + std::string(kConfigFileName) + ": the file is too large (" +
                          std::to_string(length) + " bytes)");
    printLine(screen, "The configuration file has not been changed.");
    return LoadOutcome::Unreadable;
  }
  if (error == DosError::None) error = pc.dos().readFile(kConfigFileName, image);
  // A file that is there but cannot be read is not a missing file: taking the defaults would let
  // END overwrite a configuration nobody has seen.
  if (error != DosError::None && error != DosError::FileNotFound) {
    printLine(screen, "Cannot read " + std::string(kConfigFileName) + ": " +
                          std::string(platform::describe(error)));
    printLine(screen, "The configuration file has not been changed.");
    return LoadOutcome::Unreadable;
  }

  LoadReport report = readConfigurationImage(image, configuration);
  if (report.records > 0) {
    screen.setAttribute(platform::attr::BlinkReverse);
    screen.writeAt(1, kBannerColumn, kBanner);
    screen.setAttribute(platform::attr::Normal);
    screen.newLine();
  } else if (error == DosError::None) {
    (void)pc.dos().remove(kConfigFileName);  // it is empty
  }
  for (const std::string& line : report.lines) printLine(screen, line);
  if (report.tooMany) return LoadOutcome::TooMany;

  if (report.messageShown) {
    printLine(screen, " ");
    screen.write("Press ENTER to Continue ");
    readLine(pc);
  }
  screen.clear();
  return LoadOutcome::Loaded;
}

}  // namespace config
