#include <optional>
#include <string>

#include "configurator/screens/screens.h"

namespace screens {
namespace {

namespace setting = config::setting;

// The panel's fields are systemSettings 0 to 14, one to one.
constexpr int kFields = setting::autologUserId + 1;

struct Failure {
  int field;  // index of the field the cursor goes to
  std::string message;
};

// Messages name a field by the number printed in front of its label.
std::string numbered(std::string_view text, int fieldIndex) {
  return std::string(text) + " " + std::to_string(fieldIndex + 1);
}

bool isDriveLetter(const std::string& text) {
  return !text.empty() && std::string_view("ABCD").find(text[0]) != std::string_view::npos;
}

// Digits followed only by blanks, as checkNumber lets through; zero or no digits at all is no
// count of spool files.
bool isSpoolFileCount(const std::string& text) {
  if (!forms::checkNumber(text)) return false;
  return text.find_first_not_of("0 ") != std::string::npos;
}

// The first field in field order that breaks its rule; after all of them, the clash of the
// printer and terminal addresses, which must differ as typed.
std::optional<Failure> firstFailure(const std::array<std::string, forms::kMaxFields>& t) {
  for (int i : {setting::spoolDirectoryDrive, setting::spoolFilesDrive})
    if (!isDriveLetter(t[i])) return Failure{i, numbered("Invalid Drive ID in Field", i)};
  if (!isSpoolFileCount(t[setting::maxSpoolFiles]))
    return Failure{setting::maxSpoolFiles, "Invalid Number in Field 3"};
  for (int i = setting::cpNucleusFile; i <= setting::fileConversionProgram; ++i)
    if (!forms::checkFileId(t[i], i)) return Failure{i, numbered("Invalid File ID in Field", i)};
  for (int i : {setting::printerAddress, setting::terminalAddress})
    if (!forms::checkDeviceAddress(t[i]))
      return Failure{i, numbered("Invalid Device Address in Field", i)};
  if (!forms::checkNameCharacters(t[setting::autologUserId]))
    return Failure{setting::autologUserId, "Invalid USERID in Field 15"};
  if (t[setting::printerAddress] == t[setting::terminalAddress])
    return Failure{setting::terminalAddress, "Printer and Terminal address must not be the same"};
  return std::nullopt;
}

// Two pages; only a key that gives a character turns them, so that a stray function key does not
// skip the second page.
void showSystemHelp(forms::Forms& f) {
  f.displayPanel(forms::PanelId::SystemHelp1);
  f.readKey();
  f.displayPanel(forms::PanelId::SystemHelp2);
  f.readKey();
}

}  // namespace

Route systemConfigurationScreen(Session& s) {
  forms::Forms& f = s.forms;
  config::Configuration& c = s.configuration;
  // The fields are the working copy: systemSettings is read here and written only once every
  // field has passed.
  for (int i = 0; i < kFields; ++i) f.fieldValues[i] = c.systemSettings[i];
  f.startField = 0;
  for (;;) {
    f.openPanel(forms::PanelId::SystemConfiguration, kFields, 0);
    for (;;) {
      f.mode = forms::EditMode::Normal;
      f.editFields();
      if (f.exitKey == forms::exit_key::F1) {
        showSystemHelp(f);
        break;  // the panel is shown again, with the texts as edited
      }
      if (f.exitKey == forms::exit_key::F3) return Route::ShowMenu;
      // Any other function key only brings the cursor back to field 1 (the editor has reset
      // startField); the message line keeps whatever it shows.
      if (f.exitKey != forms::exit_key::Enter) continue;
      if (std::optional<Failure> failure = firstFailure(f.fieldTexts)) {
        f.showMessage(failure->message);
        f.startField = failure->field;
        continue;
      }
      // The field texts are as wide as their fields, upper case and blank-padded: the form every
      // setting is kept in.
      for (int i = 0; i < kFields; ++i) c.systemSettings[i] = f.fieldValues[i];
      return Route::ShowMenu;
    }
  }
}

}  // namespace screens
