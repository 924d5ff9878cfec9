#include <span>
#include <string>

#include "configurator/config/rules.h"
#include "configurator/screens/field_rules.h"
#include "configurator/screens/screens.h"

namespace screens {

namespace {

namespace device = config::device;

constexpr int kFields = 6;
// Entry fields 1 to 6 are screen fields 0 to 5, in the same order.
constexpr int kFirstEntryField = device::virtualAddress;

// Screen field indices.
constexpr int kAddress = 0;
constexpr int kDrive = 1;
constexpr int kBlocks = 2;
constexpr int kMode = 3;
constexpr int kReadPassword = 4;
constexpr int kWritePassword = 5;

// The stored minidisk into the fields; what was typed and not recorded is dropped.
void showStored(Session& s) {
  forms::Forms& f = s.forms;
  const config::Entry& entry = s.configuration.entry(s.currentUser, s.currentDevice);
  f.positionTexts[0] = s.configuration.userId(s.currentUser);
  for (int i = 0; i < kFields; ++i) f.fieldValues[i] = entry[kFirstEntryField + i];
  f.startField = kAddress;
}

}  // namespace

Route minidiskUpdateScreen(Session& s) {
  forms::Forms& f = s.forms;
  f.openPanel(forms::PanelId::MinidiskUpdate, kFields, 1);
  showStored(s);
  for (;;) {
    f.mode = forms::EditMode::Normal;
    f.editFields();
    switch (f.exitKey) {
      case forms::exit_key::F3:
        return Route::ShowMenu;
      case forms::exit_key::F5:
        return Route::MinidiskList;
      case forms::exit_key::F7:
      case forms::exit_key::F8:
        s.currentDevice =
            f.exitKey == forms::exit_key::F7
                ? config::previousDevice(s.configuration, s.currentUser, s.currentDevice, "M")
                : config::nextDevice(s.configuration, s.currentUser, s.currentDevice, "M");
        showStored(s);
        continue;
      case forms::exit_key::Enter:
        break;
      default:
        continue;  // the editor starts again on field 1 with the texts as typed
    }

    config::Entry& entry = s.configuration.entry(s.currentUser, s.currentDevice);
    if (isBlank(f.fieldTexts[kAddress])) {
      // Only the entry is freed: links of other users to it are left for END to report, and the
      // minidisk's file stays on its drive.
      if (f.askYes("Deleting minidisk " + entry[device::virtualAddress] + " - ARE YOU SURE? Y/N")) {
        entry[device::deviceKind].clear();
        return Route::MinidiskList;
      }
      showStored(s);
      continue;
    }
    if (showFailure(f, checkMinidiskFields(s.configuration, s.currentUser, s.currentDevice,
                                           std::span(f.fieldTexts).first(kFields))))
      continue;
    for (int i = 0; i < kFields; ++i) entry[kFirstEntryField + i] = f.fieldTexts[i];
    // END creates or enlarges the files of the minidisks marked here.
    entry[device::changedMark] = "C";
    entry[device::deviceKind] = "M";
    return Route::MinidiskList;
  }
}

}  // namespace screens
