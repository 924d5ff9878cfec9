#include "configurator/screens/screens.h"

namespace screens {

Route minidiskListScreen(Session&) {
  return Route::ShowMenu;
}

}  // namespace screens
