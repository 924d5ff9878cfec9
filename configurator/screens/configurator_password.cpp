#include "configurator/screens/screens.h"

namespace screens {

Route configuratorPasswordScreen(Session&) {
  return Route::ShowMenu;
}

}  // namespace screens
