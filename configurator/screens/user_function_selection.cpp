#include "configurator/screens/screens.h"

namespace screens {

Route userFunctionSelectionScreen(Session&) {
  return Route::ShowMenu;
}

}  // namespace screens
