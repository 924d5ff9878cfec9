#include <span>
#include <string>

#include "configurator/config/user_table.h"
#include "configurator/items/items.h"
#include "configurator/screens/screens.h"

namespace screens {

Route configuratorPasswordScreen(Session& s) {
  forms::Forms& f = s.forms;
  const items::Item& item = items::configuratorPassword();
  // The current password is never shown: the field starts blank.
  f.fieldValues[0] = "";
  f.openPanel(item.panel, item.count(), 0);
  f.startField = 0;
  for (;;) {
    // A password is letters and digits; separators are refused as they are typed, before the
    // check at ENTER would refuse them.
    f.mode = forms::EditMode::NoSeparators;
    f.editFields();
    // Only ENTER leaves; the panel offers no function key.
    if (f.exitKey != forms::exit_key::Enter) continue;
    const std::span texts = std::span(f.fieldTexts).first(item.count());
    if (showFailure(f, item.accept(s.configuration, config::kNone, 0, texts))) continue;
    // A blank entry is the way out without a change. The field text is 8 characters, upper case
    // and blank-padded, as the password is kept.
    if (!isBlank(texts[item.deleteField]))
      item.value(s.configuration, config::kNone, 0, 0) = texts[0];
    return Route::ShowMenu;
  }
}

}  // namespace screens
