#include "configurator/flow/configurator.h"

#include "configurator/commit/commit.h"
#include "configurator/config/files.h"
#include "configurator/flow/load.h"
#include "configurator/flow/work_file.h"
#include "configurator/screens/screens.h"

namespace flow {
namespace {

using screens::Route;
using screens::Session;

constexpr int kExitFailed = 1;

Route end(Session& s) {
  switch (commit::commitConfiguration(s.forms, s.configuration)) {
    case commit::CommitOutcome::Written:
      exitProgram(s);
      return Route::Exit;
    case commit::CommitOutcome::ResumeMenu:
      return Route::ResumeMenu;
    case commit::CommitOutcome::ShowMenu:
      break;
  }
  return Route::ShowMenu;
}

Route leave(Session& s) {
  config::deleteWorkFile(s.pc.dos());
  exitProgram(s);
  return Route::Exit;
}

// The one loop of the program: each screen, and each step that is not a screen, says where
// control goes next.
void dispatch(Session& s, Route route) {
  while (route != Route::Exit) {
    switch (route) {
      case Route::End:
        route = end(s);
        break;
      case Route::Leave:
        route = leave(s);
        break;
      default:
        route = screens::runScreen(s, route);
        break;
    }
  }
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
    case Reservation::InUse:
      return kExitFailed;
  }
  if (screens::titleScreen(s) == screens::Title::Stopped) return 0;

  switch (loadConfiguration(s)) {
    case config::LoadStatus::Loaded:
      break;
    case config::LoadStatus::TooMany:
      exitProgram(s, ClearScreen::No);
      return kExitFailed;
    case config::LoadStatus::Unreadable:
      // Going on would let END overwrite a file that could not be read with the defaults.
      config::deleteWorkFile(pc.dos());
      exitProgram(s, ClearScreen::No);
      return kExitFailed;
  }

  dispatch(s, screens::passwordScreen(s));
  return 0;
}

}  // namespace flow
