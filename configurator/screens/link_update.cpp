#include "configurator/screens/device_screens.h"
#include "configurator/screens/screens.h"

namespace screens {

// Owner, owner's address, own address and mode: entry fields 1 to 4. The changed mark is left
// alone: END looks at it for minidisks only.
Route linkUpdateScreen(Session& s) {
  return deviceUpdateScreen(s, {
                                   .item = items::link(),
                                   .list = Route::LinkList,
                                   .deleting = "Deleting link ",
                                   .areYouSure = "- ARE YOU SURE? Y/N",
                                   .marksChanged = false,
                               });
}

}  // namespace screens
