#include "configurator/screens/device_screens.h"
#include "configurator/screens/screens.h"

namespace screens {
namespace {

// The address beside the line's selection place. Padded to the width of an address, so that a
// shorter one written after F7 or F8 covers the one before it.
void showMinidisk(forms::Forms& f, const config::Entry* minidisk, int line) {
  f.fieldValues[line] = " ";
  f.positionTexts[line] =
      config::padTo(minidisk ? (*minidisk)[config::device::virtualAddress] : "", 3);
}

}  // namespace

Route minidiskListScreen(Session& s) {
  return deviceListScreen(s, {forms::PanelId::MinidiskList, config::kMinidiskKind,
                              Route::MinidiskUpdate, showMinidisk});
}

}  // namespace screens
