#include "configurator/screens/screens.h"

namespace screens {

Route linkUpdateScreen(Session&) {
  return Route::ShowMenu;
}

}  // namespace screens
