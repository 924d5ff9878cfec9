#include <span>
#include <string>

#include "configurator/config/user_table.h"
#include "configurator/items/items.h"
#include "configurator/screens/screens.h"

namespace screens {
namespace {

namespace env = config::env;

const items::Item& kItem = items::environment();

void loadUser(Session& s) {
  forms::Forms& f = s.forms;
  const config::Entry& entry = s.configuration.entry(s.currentUser, 0);
  for (int field = 0; field < kItem.count(); ++field)
    f.fieldValues[field] = kItem.value(s.configuration, s.currentUser, 0, field);
  // Stored USERIDs are 8 characters; a user still being added has none, and the title keeps the
  // panel's position marker.
  f.positionTexts[0] = entry[env::userId];
  f.startField = kItem.deleteField;
}

void recordFields(Session& s) {
  config::Entry& entry = s.configuration.entry(s.currentUser, 0);
  const std::string oldUserId = entry[env::userId];
  const std::string& newUserId = s.forms.fieldTexts[kItem.deleteField];
  // A minidisk file is named after its user's USERID, and END looks only at minidisks marked
  // changed: after a rename their files must be looked for, and offered for allocation, under
  // the new name.
  if (!config::trimRight(oldUserId).empty() &&
      config::trimRight(oldUserId) != config::trimRight(newUserId)) {
    for (int e : config::devicesOfKind(s.configuration, s.currentUser, config::kMinidiskKind))
      s.configuration.entry(s.currentUser, e)[config::device::changedMark] = "C";
  }
  for (int field = 0; field < kItem.count(); ++field)
    kItem.value(s.configuration, s.currentUser, 0, field) = s.forms.fieldTexts[field];
}

}  // namespace

Route userEnvironmentScreen(Session& s) {
  forms::Forms& f = s.forms;
  f.openPanel(kItem.panel, kItem.count(), 1);
  loadUser(s);
  for (;;) {
    f.mode = forms::EditMode::Normal;
    f.editFields();
    switch (f.exitKey) {
      case forms::exit_key::F3:
        return Route::ShowMenu;
      case forms::exit_key::F5:
        return Route::UserFunctionSelection;
      case forms::exit_key::F7:
        s.currentUser = config::previousUser(s.configuration, s.currentUser);
        loadUser(s);
        continue;
      case forms::exit_key::F8:
        s.currentUser = config::nextUser(s.configuration, s.currentUser);
        loadUser(s);
        continue;
      case forms::exit_key::Enter:
        break;
      default:
        continue;
    }

    // A blank USERID deletes the user.
    if (isBlank(f.fieldTexts[kItem.deleteField])) {
      const std::string& stored = s.configuration.userId(s.currentUser);
      if (f.askYes("Deleting user " + stored + "- ARE YOU SURE? Y/N")) {
        s.configuration.deleteUser(s.currentUser);
        return Route::UserSelection;
      }
      loadUser(s);
      continue;
    }
    if (showFailure(f, kItem.accept(s.configuration, s.currentUser, 0,
                                    std::span(f.fieldTexts).first(kItem.count()))))
      continue;
    recordFields(s);
    return Route::UserFunctionSelection;
  }
}

}  // namespace screens
