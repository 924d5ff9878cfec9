#include "configurator/flow/load.h"

namespace flow {
namespace {

using platform::TextScreen;

constexpr std::string_view kBanner = " LOADING CONFIGURATION FILE ";
constexpr int kBannerColumn = 26;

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

config::LoadStatus loadConfiguration(screens::Session& session) {
  TextScreen& screen = session.pc.screen();
  screen.setAttribute(platform::attr::Normal);
  screen.clear();

  const config::FileLoad load =
      config::readConfigurationFile(session.pc.dos(), session.configuration);
  if (load.status == config::LoadStatus::Unreadable) {
    printLine(screen, load.problem);
    printLine(screen, "The configuration file has not been changed.");
    return load.status;
  }
  if (load.report.records > 0) {
    screen.setAttribute(platform::attr::BlinkReverse);
    screen.writeAt(1, kBannerColumn, kBanner);
    screen.setAttribute(platform::attr::Normal);
    screen.newLine();
  }
  for (const std::string& line : load.report.lines) printLine(screen, line);
  if (load.status == config::LoadStatus::TooMany) return load.status;

  if (load.report.messageShown) {
    printLine(screen, " ");
    screen.write("Press ENTER to Continue ");
    readLine(session.pc);
  }
  screen.clear();
  return load.status;
}

}  // namespace flow
