/*
 * Edits the system options in the form's fields and copies them to the configuration only after
 * ENTER and an accepted check, so F3 drops what was typed.
 */
#include <span>
#include <string>

#include "configurator/config/user_table.h"
#include "configurator/items/items.h"
#include "configurator/screens/screens.h"

namespace screens {

Route systemOptionsScreen(Session& s) {
  forms::Forms& f = s.forms;
  config::Configuration& c = s.configuration;
  const items::Item& item = items::systemOptions();
  const int count = item.count();
  f.openPanel(item.panel, count, 0);
  // Loaded once, outside the loop, so a refused entry is not replaced by the stored values.
  for (int i = 0; i < count; ++i) f.fieldValues[i] = item.value(c, config::kNone, 0, i);
  f.startField = 0;
  for (;;) {
    f.mode = forms::EditMode::Normal;
    f.editFields();
    if (f.exitKey == forms::exit_key::F3) return Route::ShowMenu;
    if (f.exitKey != forms::exit_key::Enter) continue;
    if (showFailure(f, item.accept(c, config::kNone, 0, std::span(f.fieldTexts).first(count))))
      continue;
    // The check has passed for all the fields together, so no partly accepted set is stored.
    for (int i = 0; i < count; ++i) item.value(c, config::kNone, 0, i) = f.fieldTexts[i];
    return Route::ShowMenu;
  }
}

}  // namespace screens
