#include <array>
#include <span>
#include <string>

#include "configurator/screens/field_rules.h"
#include "configurator/screens/screens.h"

namespace screens {

Route systemOptionsScreen(Session& s) {
  forms::Forms& f = s.forms;
  // One field per option, in the order the panel lists them.
  const std::array<std::string*, 1> options = {&s.configuration.processorControlOption};
  const int count = static_cast<int>(options.size());
  f.openPanel(forms::PanelId::SystemOptions, count, 0);
  for (int i = 0; i < count; ++i) f.fieldValues[i] = *options[i];
  f.startField = 0;
  for (;;) {
    f.mode = forms::EditMode::Normal;
    f.editFields();
    if (f.exitKey == forms::exit_key::F3) return Route::ShowMenu;
    if (f.exitKey != forms::exit_key::Enter) continue;
    if (showFailure(f, checkOptionFields(std::span(f.fieldTexts).first(count)))) continue;
    for (int i = 0; i < count; ++i) *options[i] = f.fieldTexts[i];
    return Route::ShowMenu;
  }
}

}  // namespace screens
