#include "configurator/flow/configurator.h"

#include <string>

#include "configurator/commit/commit.h"
#include "configurator/config/files.h"
#include "configurator/config/loader.h"
#include "configurator/flow/session.h"
#include "configurator/flow/work_file.h"

namespace flow {
namespace {

using forms::EditMode;

constexpr uint8_t kStopKey = 197;  // a single character C5h on the title panel stops on the spot
constexpr int kExitFailed = 1;

enum class Title { Continue, Stopped };

Title titlePanel(Session& s) {
  forms::Forms& f = s.forms;
  f.fieldValues[0] = " ";
  f.positionTexts[0] = std::string(config::versionText);
  f.positionTexts[1] = std::string(config::serviceLevel);
  for (int i = 2; i <= 4; ++i) f.positionTexts[i].clear();
  f.displayPanel(0);
  f.fieldTable[1].row = 0;
  f.mode = EditMode::DisplayOnly;
  f.editFields();
  for (;;) {
    uint8_t key = f.readKey();
    if (key == platform::ch::Enter) return Title::Continue;
    if (key == kStopKey) {
      s.pc.screen().write("Configurator stopped.");
      return Title::Stopped;
    }
  }
}

// True when the right password was given; false after F10 (the program has exited).
bool passwordPanel(Session& s) {
  forms::Forms& f = s.forms;
  f.fieldValues[0] = " ";
  f.positionTexts[0] = " ";
  f.fieldTable[1].row = 0;
  f.positionTable[1].row = 0;
  f.displayPanel(1);
  for (;;) {
    f.mode = EditMode::Hidden;
    f.editFields();
    if (f.exitKey == 10) {
      config::deleteWorkFile(s.pc.dos());
      exitProgram(s);
      return false;
    }
    if (f.exitKey != 0) continue;
    if (s.configuration.configPassword == f.fieldTexts[0]) return true;
    f.fieldValues[0] = " ";
    f.positionTexts[0] = "\x11\xCD\xCD\xCD\xCD Password Not Correct - Try Again";
    s.pc.beep();
  }
}

// The menu field as a number: a digit gives its value, anything else 0.
int menuChoice(const std::string& text) {
  char c = text.empty() ? ' ' : text[0];
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

Route resumeMenuInput(Session& s) {
  forms::Forms& f = s.forms;
  f.positionTable[0].row = 0;
  f.fieldValues[0] = " ";
  f.fieldTable[1].row = 0;
  f.mode = EditMode::Normal;
  for (;;) {
    do {
      f.editFields();
    } while (f.exitKey != 0);
    switch (menuChoice(f.fieldTexts[0])) {
      // Choices 1 to 4 open the editing screens, which this build does not have yet: the menu
      // simply takes a new choice.
      case 1:
      case 2:
      case 3:
      case 4:
        return Route::ResumeMenu;
      case 5:
        return Route::Quit;
      case 6:
        return Route::End;
      default:
        f.showMessage("Invalid selection - Try Again");
        break;
    }
  }
}

Route showMenu(Session& s) {
  s.forms.displayPanel(2);
  return resumeMenuInput(s);
}

Route quit(Session& s) {
  if (!s.forms.askYes("Do you really want to quit and not save any changes? Y/N"))
    return Route::ResumeMenu;
  config::deleteWorkFile(s.pc.dos());
  return exitProgram(s);
}

Route end(Session& s) {
  switch (commit::commitConfiguration(s.forms, s.configuration)) {
    case commit::CommitOutcome::Written:
      return exitProgram(s);
    case commit::CommitOutcome::ResumeMenu:
      return Route::ResumeMenu;
    case commit::CommitOutcome::ShowMenu:
      break;
  }
  return Route::ShowMenu;
}

Route dispatch(Session& s, Route route) {
  switch (route) {
    case Route::ShowMenu:
      return showMenu(s);
    case Route::ResumeMenu:
      return resumeMenuInput(s);
    case Route::Quit:
      return quit(s);
    case Route::End:
      return end(s);
    case Route::Exit:
      break;
  }
  return Route::Exit;
}

}  // namespace

int runConfigurator(platform::Pc& pc) {
  Session s(pc);
  config::setDefaults(s.configuration);
  pc.screen().clear();
  s.savedCapsLock = pc.keyboardFlags() & platform::kCapsLock;
  s.forms.startField = 0;

  switch (reserveWorkFile(s)) {
    case Reservation::Reserved:
      break;
    case Reservation::Declined:
      return 0;
    case Reservation::Failed:
      return kExitFailed;
  }
  if (titlePanel(s) == Title::Stopped) return 0;

  switch (config::loadConfiguration(pc, s.configuration)) {
    case config::LoadOutcome::Loaded:
      break;
    case config::LoadOutcome::TooMany:
      exitProgram(s, ClearScreen::No);
      return kExitFailed;
    case config::LoadOutcome::Unreadable:
      // Going on would let END overwrite a file that could not be read with the defaults.
      config::deleteWorkFile(pc.dos());
      exitProgram(s, ClearScreen::No);
      return kExitFailed;
  }

  if (!passwordPanel(s)) return 0;
  Route route = Route::ShowMenu;
  while (route != Route::Exit) route = dispatch(s, route);
  return 0;
}

}  // namespace flow
