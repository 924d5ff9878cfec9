#include "configurator/screens/screens.h"

namespace screens {

Route linkListScreen(Session&) {
  return Route::ShowMenu;
}

}  // namespace screens
