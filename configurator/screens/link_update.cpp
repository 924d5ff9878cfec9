#include <span>
#include <string>

#include "configurator/config/rules.h"
#include "configurator/screens/field_rules.h"
#include "configurator/screens/screens.h"

namespace screens {

namespace {

namespace device = config::device;

constexpr int kFields = 4;
// Entry fields 1 to 4 are screen fields 0 to 3, in the same order.
constexpr int kFirstEntryField = device::ownerUserId;

// Screen field indices.
constexpr int kOwner = 0;
constexpr int kOwnerAddress = 1;
constexpr int kAddress = 2;
constexpr int kMode = 3;

// The stored link into the fields; what was typed and not recorded is dropped.
void showStored(Session& s) {
  forms::Forms& f = s.forms;
  const config::Entry& entry = s.configuration.entry(s.currentUser, s.currentDevice);
  f.positionTexts[0] = s.configuration.userId(s.currentUser);
  for (int i = 0; i < kFields; ++i) f.fieldValues[i] = entry[kFirstEntryField + i];
  f.startField = kOwner;
}

}  // namespace

Route linkUpdateScreen(Session& s) {
  forms::Forms& f = s.forms;
  f.openPanel(forms::PanelId::LinkUpdate, kFields, 1);
  showStored(s);
  for (;;) {
    f.mode = forms::EditMode::Normal;
    f.editFields();
    switch (f.exitKey) {
      case forms::exit_key::F3:
        return Route::ShowMenu;
      case forms::exit_key::F5:
        return Route::LinkList;
      case forms::exit_key::F7:
      case forms::exit_key::F8:
        s.currentDevice =
            f.exitKey == forms::exit_key::F7
                ? config::previousDevice(s.configuration, s.currentUser, s.currentDevice, "L")
                : config::nextDevice(s.configuration, s.currentUser, s.currentDevice, "L");
        showStored(s);
        continue;
      case forms::exit_key::Enter:
        break;
      default:
        continue;  // the editor starts again on field 1 with the texts as typed
    }

    config::Entry& entry = s.configuration.entry(s.currentUser, s.currentDevice);
    if (isBlank(f.fieldTexts[kAddress])) {
      if (f.askYes("Deleting link " + entry[device::linkVirtualAddress] + "- ARE YOU SURE? Y/N")) {
        entry[device::deviceKind].clear();
        return Route::LinkList;
      }
      showStored(s);
      continue;
    }
    if (showFailure(f, checkLinkFields(s.configuration, s.currentUser, s.currentDevice,
                                       std::span(f.fieldTexts).first(kFields))))
      continue;
    // changedMark is left alone: END looks at it for minidisks only.
    for (int i = 0; i < kFields; ++i) entry[kFirstEntryField + i] = f.fieldTexts[i];
    entry[device::deviceKind] = "L";
    return Route::LinkList;
  }
}

}  // namespace screens
