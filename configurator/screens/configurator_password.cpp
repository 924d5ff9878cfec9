#include <string>

#include "configurator/screens/field_rules.h"
#include "configurator/screens/screens.h"

namespace screens {

Route configuratorPasswordScreen(Session& s) {
  forms::Forms& f = s.forms;
  // The current password is never shown: the field starts blank.
  f.fieldValues[0] = "";
  f.openPanel(forms::PanelId::ConfiguratorPassword, 1, 0);
  f.startField = 0;
  for (;;) {
    // A password is letters and digits; separators are refused as they are typed, before the
    // check at ENTER would refuse them.
    f.mode = forms::EditMode::NoSeparators;
    f.editFields();
    // Only ENTER leaves; the panel offers no function key.
    if (f.exitKey != forms::exit_key::Enter) continue;
    const std::string& text = f.fieldTexts[0];
    if (showFailure(f, checkPasswordField(text))) continue;
    // A blank entry is the way out without a change. The field text is 8 characters, upper case
    // and blank-padded, as the password is kept.
    if (!isBlank(text)) s.configuration.configPassword = text;
    return Route::ShowMenu;
  }
}

}  // namespace screens
