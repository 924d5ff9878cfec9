/*
 * Holds the user in a hidden-input loop until the typed text matches the configurator password or
 * F10 leaves; other keys just read again.
 */
#include "configurator/items/items.h"
#include "configurator/screens/screens.h"

namespace screens {

Route passwordScreen(Session& s) {
  forms::Forms& f = s.forms;
  f.fieldValues[0] = " ";
  f.positionTexts[0] = " ";
  f.openPanel(forms::PanelId::Password, 1, 1);
  for (;;) {
    f.mode = forms::EditMode::Hidden;
    f.editFields();
    if (f.exitKey == forms::exit_key::F10) return Route::Leave;
    if (f.exitKey != forms::exit_key::Enter) continue;
    if (items::passwordMatches(s.configuration, f.fieldTexts[0])) return Route::ShowMenu;
    // Blanks the field for the next try; the loop never reopens the panel.
    f.fieldValues[0] = " ";
    f.positionTexts[0] = "\x11\xCD\xCD\xCD\xCD Password Not Correct - Try Again";
    s.pc.beep();
  }
}

}  // namespace screens
