#include "configurator/commit/commit.h"

#include "configurator/commit/checks.h"
#include "configurator/commit/minidisks.h"
#include "configurator/commit/write.h"

namespace commit {
namespace {

// The menu is drawn over the characters only, so the banner's blinking attribute must go first.
CommitOutcome backToMenu(forms::Forms& forms) {
  forms.screen().clear();
  return CommitOutcome::ShowMenu;
}

}  // namespace

CommitOutcome commitConfiguration(forms::Forms& forms, config::Configuration& configuration,
                                  AllocatedFiles* allocated, std::string* notKept) {
  if (!forms.askYes("Writing configuration file. ARE YOU SURE? Y/N"))
    return CommitOutcome::ResumeMenu;
  // Files made on the drives while the menu was shown (a system file copied in) are seen.
  forms.pc().dos().rereadFolders();
  // Before anything is searched or allocated: a value the file cannot hold ends END at once.
  if (!recordsFit(forms, configuration)) return backToMenu(forms);

  for (const EndStep& step : kEndSteps) {
    bool found = false;
    switch (step.check) {
      case EndCheck::SystemFiles:
        searchSystemFiles(forms, configuration, found);
        break;
      case EndCheck::Links:
        found = validateLinks(forms, configuration);
        break;
      case EndCheck::DeviceAddresses:
        found = validateDeviceAddresses(forms, configuration);
        break;
      case EndCheck::AutologUser:
        // Says so and waits for ENTER itself.
        if (!verifyAutologUser(forms, configuration)) return CommitOutcome::ShowMenu;
        break;
    }
    if (found && forms.askUntilYesOrNo(step.returnQuestion)) return backToMenu(forms);
  }

  bool problemReported = false;
  allocateMinidisks(forms, configuration, problemReported, allocated);
  if (problemReported) {
    forms.showMessage("Return to the Configurator? Y/N");
    if (forms.readYesOrNo()) {
      forms.clearMessage();
      return backToMenu(forms);
    }
  }

  if (!writeConfiguration(forms, configuration, notKept)) return backToMenu(forms);
  return CommitOutcome::Written;
}

}  // namespace commit
