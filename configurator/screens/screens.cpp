/*
 * Maps each route to its screen function and gives the screens one shared way to report a refused
 * field.
 */
#include "configurator/screens/screens.h"

namespace screens {

Route runScreen(Session& s, Route route) {
  switch (route) {
    case Route::ShowMenu:
      return showMenu(s);
    case Route::ResumeMenu:
      return resumeMenuInput(s);
    case Route::Quit:
      return quitQuestion(s);
    case Route::SystemConfiguration:
      return systemConfigurationScreen(s);
    case Route::SystemOptions:
      return systemOptionsScreen(s);
    case Route::ConfiguratorPassword:
      return configuratorPasswordScreen(s);
    case Route::UserSelection:
      return userSelectionScreen(s);
    case Route::UserFunctionSelection:
      return userFunctionSelectionScreen(s);
    case Route::UserEnvironment:
      return userEnvironmentScreen(s);
    case Route::MinidiskList:
      return minidiskListScreen(s);
    case Route::MinidiskUpdate:
      return minidiskUpdateScreen(s);
    case Route::LinkList:
      return linkListScreen(s);
    case Route::LinkUpdate:
      return linkUpdateScreen(s);
    case Route::End:
    case Route::Leave:
    case Route::Exit:
      break;
  }
  // Reached only by routes that ran no screen. The switch has no default, so a compiler can warn
  // when a new Route lacks a case.
  return route;
}

// An empty check means the texts passed. On true the callers loop back to editFields before
// storing anything, so the start field set here serves that next edit.
bool showFailure(forms::Forms& forms, const items::FieldCheck& check) {
  if (!check) return false;
  forms.showMessage(check->message);
  forms.startField = check->field;
  return true;
}

}  // namespace screens
