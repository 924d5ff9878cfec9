/*
 * Turns the digit typed on the function menu into the next route. Drawing and reading are split:
 * one entry opens the panel and falls into the reading loop, the other only reads.
 */
#include "configurator/screens/screens.h"

namespace screens {
// "3" gives '3' - '0' = 3; empty text counts as a blank and gives 0, as "0" itself does.
int choiceOf(const std::string& text) {
  char c = text.empty() ? ' ' : text[0];
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

Route showMenu(Session& s) {
  s.forms.openPanel(forms::PanelId::FunctionMenu, 1, 0);
  return resumeMenuInput(s);
}

Route resumeMenuInput(Session& s) {
  forms::Forms& f = s.forms;
  f.useTables(1, 0);
  f.fieldValues[0] = " ";
  f.mode = forms::EditMode::Normal;
  for (;;) {
    do {
      f.editFields();
    } while (f.exitKey != forms::exit_key::Enter);
    switch (choiceOf(f.fieldTexts[0])) {
      case 1:
        return Route::SystemConfiguration;
      case 2:
        return Route::SystemOptions;
      case 3:
        return Route::UserSelection;
      case 4:
        return Route::ConfiguratorPassword;
      case 5:
        return Route::Quit;
      case 6:
        return Route::End;
      default:
        f.showMessage(forms::kInvalidSelection);
        break;
    }
  }
}

// A refusal goes to ResumeMenu, which reads again without opening the panel.
Route quitQuestion(Session& s) {
  if (!s.forms.askYes("Do you really want to quit and not save any changes? Y/N"))
    return Route::ResumeMenu;
  return Route::Leave;
}

}  // namespace screens
