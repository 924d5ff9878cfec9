#include "configurator/flow/configurator.h"

#include "configurator/commit/commit.h"
#include "configurator/config/files.h"
#include "configurator/config/history.h"
#include "configurator/flow/load.h"
#include "configurator/flow/work_file.h"
#include "configurator/screens/screens.h"

namespace flow {
namespace {

using screens::Route;
using screens::Session;

// What every END of the run did on the disks.
struct Ends {
  commit::AllocatedFiles allocated;
  bool written = false;
  std::string notKept;
  const platform::DriveLock* driveLock = nullptr;  // C:'s, held by the run
};

Route end(Session& s, Ends& ends) {
  switch (commit::commitConfiguration(s.forms, s.configuration, &ends.allocated, &ends.notKept,
                                      ends.driveLock)) {
    case commit::CommitOutcome::Written:
      ends.written = true;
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
void dispatch(Session& s, Route route, Ends& ends) {
  while (route != Route::Exit) {
    switch (route) {
      case Route::End:
        route = end(s, ends);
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

void report(const platform::Dos& dos, const Ends& ends, WrittenFiles& written) {
  auto hostPaths = [&dos](const std::vector<std::string>& names) {
    std::vector<std::filesystem::path> paths;
    for (const std::string& name : names) paths.push_back(dos.hostPath(name).value_or(name));
    return paths;
  };
  if (ends.written) {
    written.configuration =
        dos.hostPath(config::kConfigFileName).value_or(std::string(config::kConfigFileName));
    written.historyNotKept = ends.notKept;
  }
  written.createdMinidisks = hostPaths(ends.allocated.created);
  written.enlargedMinidisks = hostPaths(ends.allocated.enlarged);
}

}  // namespace

int runConfigurator(platform::Pc& pc, WrittenFiles* written) {
  pc.dos().rereadFolders();  // every file made before the run is seen
  Session s(pc);
  config::setDefaults(s.configuration);
  pc.screen().clear();
  s.savedCapsLock = pc.keyboardFlags() & platform::kCapsLock;
  s.forms.startField = 0;

  // Held to the exit: every writer of the drive takes it first.
  platform::DriveLock driveLock;
  switch (reserveWorkFile(s, driveLock)) {
    case Reservation::Reserved:
      break;
    case Reservation::Declined:
      return kExitNotWritten;
    case Reservation::Failed:
    case Reservation::InUse:
      return kExitFailed;
  }
  if (screens::titleScreen(s) == screens::Title::Stopped) return kExitNotWritten;

  // The title panel waits for the user: what was copied onto the drive meanwhile is loaded.
  pc.dos().rereadFolders();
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

  Ends ends;
  ends.driveLock = &driveLock;
  try {
    dispatch(s, screens::passwordScreen(s), ends);
  } catch (...) {
    // Stopped halfway (by a signal): the minidisk files END made so far stay on the disks, and
    // the user must still learn of them.
    if (written) report(pc.dos(), ends, *written);
    throw;
  }
  if (written) report(pc.dos(), ends, *written);
  return ends.written ? kExitWritten : kExitNotWritten;
}

std::string listWritten(const WrittenFiles& written) {
  std::string line;
  auto add = [&line](std::string_view verb, const std::vector<std::filesystem::path>& paths) {
    if (paths.empty()) return;
    line += line.empty() ? "" : "; ";
    line += verb;
    for (const auto& path : paths) line += " " + path.string();
  };
  if (!written.configuration.empty()) add("wrote", {written.configuration});
  add("created", written.createdMinidisks);
  add("enlarged", written.enlargedMinidisks);
  return line;
}

std::string describe(const WrittenFiles& written) {
  std::string line = listWritten(written);
  return line.empty() ? line : "krvacon: " + line;
}

std::string historyWarning(const WrittenFiles& written) {
  if (written.historyNotKept.empty()) return "";
  config::history::Kept kept;
  kept.problem = written.historyNotKept;
  return "krvacon: warning: " +
         config::history::notKeptMessage(written.configuration.string(), kept);
}

}  // namespace flow
