#include <string>
#include <string_view>

#include "configurator/config/rules.h"
#include "configurator/screens/screens.h"

namespace screens {
namespace {

namespace env = config::env;

// Field indices on the panel, in the order of the entry's fields.
constexpr int kUserIdField = 0;
constexpr int kPasswordField = 1;
constexpr int kStorageField = 2;
constexpr int kFieldCount = 4;
constexpr int kMaxStorage = 4096;

bool allBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// The leading digits of a text that checkNumber has passed.
int numberValue(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

void loadUser(Session& s) {
  forms::Forms& f = s.forms;
  const config::Entry& entry = s.configuration.entry(s.currentUser, 0);
  for (int field = 0; field < kFieldCount; ++field) f.fieldValues[field] = entry[field];
  // Stored USERIDs are 8 characters; a user still being added has none, and the title keeps the
  // panel's position marker.
  f.positionTexts[0] = entry[env::userId];
  f.startField = kUserIdField;
}

// The first check that the typed texts fail, with its message shown and the editor's start field
// set on the field concerned; true when all pass.
bool checkFields(Session& s) {
  forms::Forms& f = s.forms;
  const auto& t = f.fieldTexts;
  auto fail = [&f](std::string_view message, int field) {
    f.showMessage(message);
    f.startField = field;
    return false;
  };
  for (int slot = 0; slot < config::kUserSlots; ++slot) {
    if (slot != s.currentUser && s.configuration.userId(slot) == t[kUserIdField])
      return fail("Duplicate USERID. This ID already exists", kUserIdField);
  }
  if (allBlank(t[kPasswordField])) return fail("Please provide password", kPasswordField);
  for (int field = 0; field < kFieldCount; ++field) {
    if (field == kStorageField && !forms::checkNumber(t[field]))
      return fail("Please provide storage size in 4K multiples.", kStorageField);
    if (!forms::checkNameCharacters(t[field])) {
      f.reportInvalidField(field);
      return false;
    }
  }
  const int storage = numberValue(t[kStorageField]);
  if (storage > kMaxStorage) return fail("Size of storage greater than 4096K", kStorageField);
  if (storage % 4 != 0 || allBlank(t[kStorageField]))
    return fail("Please provide storage size in 4K multiples.", kStorageField);
  return true;
}

void recordFields(Session& s) {
  config::Entry& entry = s.configuration.entry(s.currentUser, 0);
  const std::string oldUserId = entry[env::userId];
  const std::string& newUserId = s.forms.fieldTexts[kUserIdField];
  // A minidisk file is named after its user's USERID, and END looks only at minidisks marked
  // changed: after a rename their files must be looked for, and offered for allocation, under
  // the new name.
  if (!config::trimRight(oldUserId).empty() &&
      config::trimRight(oldUserId) != config::trimRight(newUserId)) {
    for (int e : config::devicesOfKind(s.configuration, s.currentUser, "M"))
      s.configuration.entry(s.currentUser, e)[config::device::changedMark] = "C";
  }
  for (int field = 0; field < kFieldCount; ++field) entry[field] = s.forms.fieldTexts[field];
}

}  // namespace

Route userEnvironmentScreen(Session& s) {
  forms::Forms& f = s.forms;
  f.openPanel(forms::PanelId::UserEnvironment, kFieldCount, 1);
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

    if (allBlank(f.fieldTexts[kUserIdField])) {
      const std::string& stored = s.configuration.userId(s.currentUser);
      if (f.askYes("Deleting user " + stored + "- ARE YOU SURE? Y/N")) {
        s.configuration.deleteUser(s.currentUser);
        return Route::UserSelection;
      }
      loadUser(s);
      continue;
    }
    if (!checkFields(s)) continue;
    recordFields(s);
    return Route::UserFunctionSelection;
  }
}

}  // namespace screens
