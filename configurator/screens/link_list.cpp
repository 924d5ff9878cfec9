#include "configurator/screens/device_screens.h"
#include "configurator/screens/screens.h"

namespace screens {
namespace {

// The owner in the line's own field and the owner's address beside it, padded to the width of an
// address so that a shorter one written after F7 or F8 covers the one before it.
void showLink(forms::Forms& f, const config::Entry* link, int line) {
  if (link) {
    f.fieldValues[line] = (*link)[config::device::ownerUserId];
    f.positionTexts[line] = config::padTo((*link)[config::device::ownerVirtualAddress], 3);
  } else {
    f.fieldValues[line].clear();
    f.positionTexts[line] = "   ";
  }
}

}  // namespace

Route linkListScreen(Session& s) {
  return deviceListScreen(
      s, {forms::PanelId::LinkList, config::kLinkKind, Route::LinkUpdate, showLink});
}

}  // namespace screens
