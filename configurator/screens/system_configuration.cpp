#include <span>

#include "configurator/config/user_table.h"
#include "configurator/items/items.h"
#include "configurator/screens/screens.h"

namespace screens {
namespace {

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
  const items::Item& item = items::systemSettings();
  const int fields = item.count();
  // The fields are the working copy: systemSettings is read here and written only once every
  // field has passed.
  for (int i = 0; i < fields; ++i) f.fieldValues[i] = item.value(c, config::kNone, 0, i);
  f.startField = 0;
  for (;;) {
    f.openPanel(item.panel, fields, 0);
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
      if (showFailure(f, item.accept(c, config::kNone, 0, std::span(f.fieldTexts).first(fields))))
        continue;
      // The field texts are as wide as their fields, upper case and blank-padded: the form every
      // setting is kept in.
      for (int i = 0; i < fields; ++i) item.value(c, config::kNone, 0, i) = f.fieldValues[i];
      return Route::ShowMenu;
    }
  }
}

}  // namespace screens
