#include "configurator/screens/screens.h"

namespace screens {

Route systemOptionsScreen(Session&) {
  return Route::ShowMenu;
}

}  // namespace screens
