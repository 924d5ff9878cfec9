#include "configurator/screens/screens.h"

namespace screens {

Route systemConfigurationScreen(Session&) {
  return Route::ShowMenu;
}

}  // namespace screens
