#include "configurator/screens/screens.h"

namespace screens {

Route userEnvironmentScreen(Session&) {
  return Route::ShowMenu;
}

}  // namespace screens
