/*
 * Runs the panel of functions for one user, looping until a key or a valid choice gives the Route
 * to go to next. F7 and F8 change s.currentUser in the session and stay here, so the screen opened
 * afterwards works on the user last scrolled to.
 */
#include <string>

#include "configurator/config/user_table.h"
#include "configurator/screens/screens.h"

namespace screens {

Route userFunctionSelectionScreen(Session& s) {
  forms::Forms& f = s.forms;
  f.fieldValues[0] = " ";
  f.openPanel(forms::PanelId::UserFunctionSelection, 1, 1);
  for (;;) {
    // Stored USERIDs are 8 characters, so a scroll overwrites the whole of the previous one.
    f.positionTexts[0] = s.configuration.userId(s.currentUser);
    f.mode = forms::EditMode::Normal;
    f.editFields();
    switch (f.exitKey) {
      case forms::exit_key::F7:
        s.currentUser = config::previousUser(s.configuration, s.currentUser);
        continue;
      case forms::exit_key::F8:
        s.currentUser = config::nextUser(s.configuration, s.currentUser);
        continue;
      case forms::exit_key::F5:
        return Route::UserSelection;
      case forms::exit_key::F3:
        return Route::ShowMenu;
      case forms::exit_key::Enter:
        // This leaves the key switch alone; the other cases return or loop again, so ENTER is the
        // one key that gets to the choice below.
        break;
      default:
        continue;
    }
    switch (choiceOf(f.fieldTexts[0])) {
      case 1:
        return Route::UserEnvironment;
      case 2:
        return Route::MinidiskList;
      case 3:
        return Route::LinkList;
      default:
        // The loop then edits the same panel again, with the same user.
        f.showMessage(forms::kInvalidSelection);
        break;
    }
  }
}

}  // namespace screens
