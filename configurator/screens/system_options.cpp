#include <array>
#include <string>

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
    int failing = 0;
    while (failing < count && (f.fieldTexts[failing] == "Y" || f.fieldTexts[failing] == "N"))
      ++failing;
    if (failing < count) {
      f.showMessage(std::string("Response must be Y or N in field") + " " +
                    std::to_string(failing + 1));
      f.startField = failing;
      continue;
    }
    for (int i = 0; i < count; ++i) *options[i] = f.fieldTexts[i];
    return Route::ShowMenu;
  }
}

}  // namespace screens
