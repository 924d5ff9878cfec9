#include "configurator/screens/screens.h"

namespace screens {

Route userSelectionScreen(Session&) {
  return Route::ShowMenu;
}

}  // namespace screens
