#include "configurator/commit/commit.h"

#include "configurator/commit/checks.h"
#include "configurator/commit/minidisks.h"
#include "configurator/commit/write.h"
#include "configurator/config/files.h"
#include "platform/dos/dos_name.h"

namespace commit {
namespace {

// The menu is drawn over the characters only, so the banner's blinking attribute must go first.
CommitOutcome backToMenu(forms::Forms& forms) {
  forms.screen().clear();
  return CommitOutcome::ShowMenu;
}

// The drive CONFIG.1KR is written on: the flush of its folder after the rename makes the names of
// the new minidisk files there durable too.
char configDrive() {
  platform::DosName name;
  (void)platform::parseDosName(config::kConfigFileName, name);
  return name.drive;
}

}  // namespace

CommitOutcome commitConfiguration(forms::Forms& forms, const config::Configuration& configuration,
                                  AllocatedFiles* allocated, std::string* notKept,
                                  const platform::DriveLock* runLock) {
  if (!forms.askYes("Writing configuration file. ARE YOU SURE? Y/N"))
    return CommitOutcome::ResumeMenu;
  // Files made on the drives while the menu was shown (a system file copied in) are seen.
  forms.pc().dos().rereadFolders();
  // Before anything is searched or allocated: a value the file cannot hold ends END at once.
  if (!recordsFit(forms, configuration)) return backToMenu(forms);

  for (const EndStep& step : kEndSteps) {
    const bool found = showEndStep(forms, step, configuration);
    // The last step has said what it found and waited for ENTER: END cannot go on.
    if (found && step.returnQuestion.empty()) return CommitOutcome::ShowMenu;
    if (found && forms.askUntilYesOrNo(step.returnQuestion)) return backToMenu(forms);
  }

  // Held until END is done: no other writer makes or removes a minidisk file on these drives
  // while END allocates there and writes the configuration that names them.
  AllocationLocks locks{runLock, {}, {}};
  // C:'s lock could not be taken at start-up and the user said to go on without it: not asked
  // again.
  if (runLock && !runLock->held() && !runLock->failure().empty()) locks.settled += configDrive();
  if (!lockMinidiskDrives(forms, configuration, locks)) return backToMenu(forms);

  // Each new minidisk file is flushed as it is made, and the folders once each when all are
  // made: the one of CONFIG.1KR by its own rename, or here when it is not written after all.
  bool problemReported = false;
  NewNames newNames;
  allocateMinidisks(forms, configuration, problemReported, allocated, &newNames, &locks);
  flushNewNames(forms, newNames, problemReported, configDrive());
  if (problemReported) {
    forms.showMessage("Return to the Configurator? Y/N");
    if (forms.readYesOrNo()) {
      forms.clearMessage();
      flushNewNames(forms, newNames, problemReported);
      return backToMenu(forms);
    }
  }

  if (!writeConfiguration(forms, configuration, notKept)) {
    flushNewNames(forms, newNames, problemReported);
    return backToMenu(forms);
  }
  return CommitOutcome::Written;
}

}  // namespace commit
