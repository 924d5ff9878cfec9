#include "configurator/screens/screens.h"

namespace screens {

Route minidiskUpdateScreen(Session&) {
  return Route::ShowMenu;
}

}  // namespace screens
